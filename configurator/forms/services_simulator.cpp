#include "configurator/forms/services_simulator.h"

#include "configurator/forms/editor_host.h"
#include "configurator/forms/form_texts.h"
#include "configurator/forms/services_editor.h"
#include "configurator/forms/window_prompts.h"

namespace configurator::forms {

TfrmSimuCalcServ::TfrmSimuCalcServ(EditorHost& host)
    : SimulatorWindow(host, host.frmKovrelServ(), texts::kServicesSimulatorCaption, 630,
                      {texts::kLayoutItensServ, texts::kLayoutMestreServ, texts::kLayoutExpresServ}) {
  setObjectName("frmSimuCalcServ");
  loadLayouts();
}

void TfrmSimuCalcServ::brAbrirOSClick() {
  editor().core().ObtemRegrasBanco();
  // It calculates with what the load gave: texts it cut are said here, where nobody sees the editor.
  sayTextsCut(*this, editor().core().regras());
  SimulatorWindow::brAbrirOSClick();
}

}  // namespace configurator::forms
