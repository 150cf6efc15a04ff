/*
 * Sets up the services rule editor on the shared editor window: caption and size, five buttons
 * bound to RuleEditorWindow handlers, then six tabs over the core's rule data with the services
 * help text. When the core reports its rules locked, storing and importing are disabled. The
 * simulate button is overridden to open a parentless services simulator that the host keeps.
 */
#include "configurator/forms/services_editor.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "configurator/forms/editor_host.h"
#include "configurator/forms/form_texts.h"
#include "configurator/forms/services_simulator.h"
#include "platform/ui/gui_application.h"
#include "platform/ui/text_codec.h"

namespace configurator::forms {

TfrmKovrelServ::TfrmKovrelServ(EditorHost& host) : RuleEditorWindow(host, RuleKind::Services) {
  setObjectName("frmKovrelServ");
  setWindowTitle(platform::ui::fromWindows1252(texts::kServicesEditorCaption));
  resize(860, 698);
  platform::ui::centreOnScreen(*this);

  Button1 = addButton("Button1", texts::kGravaServices, &RuleEditorWindow::Button1Click);
  Button2 = addButton("Button2", texts::kObtemServices, &RuleEditorWindow::Button2Click);
  Button6 = addButton("Button6", texts::kSimular, &RuleEditorWindow::Button6Click);
  btCarregar = addButton("btCarregar", texts::kImporta, &RuleEditorWindow::btCarregarClick);
  btSalvar = addButton("btSalvar", texts::kExporta, &RuleEditorWindow::btSalvarClick);
  // The stretch after the last button keeps the buttons packed at the start of the row.
  buttons_->addStretch(1);

  // The first two tabs both edit fields of this one SQL dataset.
  auto& sql = core_->regras().cdsSql();
  addTab(sqlMasterTab(sql, "cmdMestre", "DBMemo2", texts::kUpdateVenda, "Label4", "DBMemo6", "Label6",
                      "DBMemo7"),
         texts::kTabSqlMestre);
  addTab(sqlTextTab(sql, "cmdItem", "DBMemo3"), texts::kTabSqlItens);
  addTab(decisionsTab(), texts::kTabDecisoes);
  addTab(totalsTab(), texts::kTabTotalizadores);
  addTab(expressionsTab(texts::kExpressoesHelpServices.data(), texts::kExpressoesHelpServices.size()),
         texts::kTabExpressoes);
  addTab(lastDecisionTab(), texts::kTabUltimaDecisao);

  // Only Button1 and btCarregar are disabled; fetching, simulating and exporting stay available.
  if (core_->regrasTravadas()) {
    Button1->setEnabled(false);
    btCarregar->setEnabled(false);
  }
}

void TfrmKovrelServ::Button6Click() {
  // No parent is given; in EditorApplication, adopt marks the window to delete itself on close and
  // tracks it, so the application can delete any still open before the hidden services editor.
  auto* simulator = new TfrmSimuCalcServ(host_);
  host_.adopt(simulator);
  // show(), not exec(): the simulator is modeless and this editor stays usable.
  simulator->show();
}

}  // namespace configurator::forms
