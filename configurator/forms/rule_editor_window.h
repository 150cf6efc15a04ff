#pragma once
// What the product and the services rule editor windows have in common: a row of buttons over a
// page control whose tabs hold the rule texts in memos and the decisions, totalizers and expressions
// in grids, all bound to the datasets of the window's own editor core.

#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

#include "configurator/forms/window_prompts.h"
#include "configurator/rules/editor_core.h"
#include "platform/ui/grid_columns.h"

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class DbGrid;
class DbMemo;
class PageControl;
}  // namespace platform::ui

namespace configurator::forms {

class EditorHost;

class RuleEditorWindow : public QWidget {
  Q_OBJECT

 public:
  ~RuleEditorWindow() override;

  EditorCore& core() { return *core_; }
  // The boxes of this window's core, owned by the window.
  Prompts& prompts() { return prompts_; }
  EditorHost& host() { return host_; }

  // The buttons' handlers (the ones of one editor only are in the subclasses).
  void Button1Click();
  void Button2Click();
  void btSalvarClick();
  void btCarregarClick();
  virtual void Button6Click() = 0;

  // Rules of this window changed since they were loaded or stored.
  virtual bool unstoredEdits();

 signals:
  // The window was closed (its FormClose ran).
  void closed();

 protected:
  // FormCreate: the core makes the regrasNF folder, loads the totalizers' layout and tests the lock
  // (in the order of its kind); a locked rule set disables storing and importing.
  RuleEditorWindow(EditorHost& host, RuleKind kind);

  QPushButton* addButton(const char* name, std::string_view caption, void (RuleEditorWindow::*handler)());
  void addTab(QWidget* page, std::string_view caption);
  platform::ui::DbMemo* dbMemo(const char* name, platform::dataset::ClientDataSet& dataSet,
                               const char* field);
  // Tabs: a master text with its two update texts beside it; one text; the decisions; the
  // totalizers; the expressions with their help; the last decision unit.
  QWidget* sqlMasterTab(platform::dataset::ClientDataSet& texts, const char* masterField,
                        const char* masterMemo, std::string_view masterUpdateCaption, const char* masterLabel,
                        const char* upMestreMemo, const char* itemsLabel, const char* upItemMemo);
  QWidget* sqlTextTab(platform::dataset::ClientDataSet& texts, const char* field, const char* memo);
  QWidget* decisionsTab();
  QWidget* totalsTab();
  QWidget* expressionsTab(const std::string_view* helpLines, std::size_t helpCount);
  QWidget* lastDecisionTab();
  // FormClose: the window and its core (with its interpreter) are released. With unstored edits it
  // asks first; No keeps the window open.
  void closeEvent(QCloseEvent* event) override;

  EditorHost& host_;
  WindowPrompts prompts_{*this};  // outlives the core, which holds it
  std::unique_ptr<EditorCore> core_;
  QHBoxLayout* buttons_ = nullptr;
  platform::ui::PageControl* PageControl1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* btCarregar = nullptr;
  QPushButton* btSalvar = nullptr;
  platform::ui::DbGrid* DBGrid3 = nullptr;
  platform::ui::DbGrid* grTotais = nullptr;
  platform::ui::DbGrid* grExpressoes = nullptr;
  QPlainTextEdit* edUltDecisao = nullptr;
};

// The columns of the expressions grids (editors and simulators).
std::vector<platform::ui::GridColumn> expressionColumns();

// A plain memo holding lines of text (Windows-1252).
QPlainTextEdit* helpMemo(const char* name, const std::string_view* lines, std::size_t count, QWidget* parent);

}  // namespace configurator::forms
