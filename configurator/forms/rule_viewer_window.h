#pragma once
// The rule viewer's window: the rule of the item the host asked about on top, the order's items with
// the rule each gets now in the upper grid, and the products that no rule classifies in the lower
// one. It does its work when it is first shown; the host shows it modally.

#include <QDialog>
#include <string>

#include "configurator/rules/rule_viewer.h"

class QPushButton;

namespace platform::ui {
class DbGrid;
class ElidedLabel;
}  // namespace platform::ui

namespace configurator::forms {

class TfrmVeRegra : public QDialog {
  Q_OBJECT

 public:
  // Document kind 1 = sales order, 2 = expedition; `pasta` is the program folder (ending with "/").
  TfrmVeRegra(int kind, platform::db::Connection& dbxDB, const std::string& pasta, QWidget* parent = nullptr);
  ~TfrmVeRegra() override;

  // The text of lblRegra (Windows-1252): the rule of the item named by the host.
  void setRegra(const std::string& regra);
  // The document number as the host shows it; set before the window is shown.
  int& FNumero() { return viewer_.FNumero; }

  RuleViewer& viewer() { return viewer_; }

  // The first showing's work; an error is shown in the standard error box, and the window keeps
  // what was done before it.
  void FormShow();
  // "Salvar Tabelas": saves both layouts and says so.
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  RuleViewer viewer_;
  bool shown_ = false;
  platform::ui::ElidedLabel* lblRegra = nullptr;
  QPushButton* Button1 = nullptr;
  platform::ui::DbGrid* DBGrid1 = nullptr;
  platform::ui::DbGrid* DBGrid2 = nullptr;
};

}  // namespace configurator::forms
