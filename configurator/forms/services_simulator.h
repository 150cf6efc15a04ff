#pragma once
// The services simulator: calculates an order on screen with the services rules as last stored,
// on the hidden services editor (not on the editor that opened it). Modeless; every open one shows
// the same datasets. Nothing is written to the database.

#include "configurator/forms/simulator_window.h"

namespace configurator::forms {

class TfrmSimuCalcServ : public SimulatorWindow {
  Q_OBJECT

 public:
  explicit TfrmSimuCalcServ(EditorHost& host);

  // Loads the stored services rules into the hidden editor, then opens the order.
  void brAbrirOSClick() override;
};

}  // namespace configurator::forms
