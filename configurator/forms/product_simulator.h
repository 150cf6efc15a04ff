#pragma once
// The product simulator: calculates an order or an expedition on screen with the product editor's
// rules as they stand, shown modally over that editor. Nothing is written to the database.

#include "configurator/forms/simulator_window.h"

namespace configurator::forms {

class TfrmKovrel;

class TfrmSimulaCalc : public SimulatorWindow {
  Q_OBJECT

 public:
  TfrmSimulaCalc(EditorHost& host, TfrmKovrel& frmKovrel);

  void Button3Click();
  void Button4Click();

 protected:
  // Also the product editor's totalizers layout, last.
  void saveLayouts() override;

 private:
  TfrmKovrel& frmKovrel_;
  QLineEdit* Edit2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button4 = nullptr;
  platform::ui::DbGrid* DBGrid1 = nullptr;
  platform::ui::DbGrid* DBGrid2 = nullptr;
};

}  // namespace configurator::forms
