#pragma once
// What the two calculation simulators have in common: the "Venda" tab (order number, open,
// calculate, the clicked item's decision, saving the grid layouts, the order and its items) over
// the "Expressões" tab with the expressions the engine ran (the editor's, read-only here). A
// simulator holds no data: its grids show the datasets of the editor it works on, bound as the
// buttons open and calculate.

#include <QDialog>
#include <string>
#include <string_view>

#include "configurator/forms/window_prompts.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace platform::ui {
class DbGrid;
class ElidedLabel;
class PageControl;
}  // namespace platform::ui

namespace configurator::forms {

class EditorHost;
class RuleEditorWindow;

class SimulatorWindow : public QDialog {
  Q_OBJECT

 public:
  // The editor whose datasets the simulator shows and calculates.
  RuleEditorWindow& editor() { return editor_; }

  virtual void brAbrirOSClick();
  void btCalculaClick();
  // Saves the layouts (making Dados/Cols when it is missing) and says so.
  void btSalvarTabelasClick();
  // Shows the decision that held for the clicked item in the last calculation.
  void grItensCellClick();

 protected:
  struct Layouts {
    std::string_view itens, mestre, expres;
  };
  SimulatorWindow(EditorHost& host, RuleEditorWindow& editor, std::string_view caption, int height,
                  Layouts layouts);

  // The folder of the layouts: the program folder + "Dados/Cols/".
  std::string layoutPath(std::string_view name) const;
  QPushButton* button(const char* name, std::string_view caption, void (SimulatorWindow::*handler)());
  platform::ui::DbGrid* grid(const char* name);
  // FormCreate: the layouts of grItens, grMestre and grExpressoes, in this order.
  void loadLayouts();
  // The layouts "Salvar Tabelas" saves: grItens, grMestre and grExpressoes, in this order.
  virtual void saveLayouts();

  EditorHost& host_;
  RuleEditorWindow& editor_;
  // Lent to the editor's core while it calculates here: its boxes belong to this window (the
  // services simulators work on an editor whose window is never shown).
  WindowPrompts prompts_{*this};
  Layouts layouts_;
  platform::ui::PageControl* upper_ = nullptr;
  platform::ui::PageControl* lower_ = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* brAbrirOS = nullptr;
  QPushButton* btCalcula = nullptr;
  QPushButton* btSalvarTabelas = nullptr;
  platform::ui::ElidedLabel* lbDecisao = nullptr;
  platform::ui::DbGrid* grMestre = nullptr;
  platform::ui::DbGrid* grItens = nullptr;
  platform::ui::DbGrid* grExpressoes = nullptr;
};

}  // namespace configurator::forms
