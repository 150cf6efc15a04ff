/*
 * Builds the product rule editor on RuleEditorWindow: six buttons wired to handlers, and eight
 * tabs whose SQL memos are bound to cdsSql for the sale pair and to cdsSQLEXP for the expedition
 * pair. Button6 runs the product simulator modally on this editor's core. Button5 opens extra
 * services editors that the host adopts. unstoredEdits also counts the visible editors among those
 * windows, so closing this window warns about their edits too.
 */
#include "configurator/forms/product_editor.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "configurator/forms/editor_host.h"
#include "configurator/forms/form_texts.h"
#include "configurator/forms/product_simulator.h"
#include "configurator/forms/services_editor.h"
#include "platform/ui/gui_application.h"
#include "platform/ui/text_codec.h"

namespace configurator::forms {

TfrmKovrel::TfrmKovrel(EditorHost& host) : RuleEditorWindow(host, RuleKind::Product) {
  setObjectName("frmKovrel");
  setWindowTitle(platform::ui::fromWindows1252(texts::kProductEditorCaption));
  resize(952, 695);
  platform::ui::centreOnScreen(*this);

  Button1 = addButton("Button1", texts::kGravaProduct, &RuleEditorWindow::Button1Click);
  Button2 = addButton("Button2", texts::kObtemProduct, &RuleEditorWindow::Button2Click);
  Button6 = addButton("Button6", texts::kSimular, &RuleEditorWindow::Button6Click);
  btCarregar = addButton("btCarregar", texts::kImporta, &RuleEditorWindow::btCarregarClick);
  btSalvar = addButton("btSalvar", texts::kExporta, &RuleEditorWindow::btSalvarClick);
  // addButton takes a member pointer of RuleEditorWindow, so this TfrmKovrel handler is cast to
  // the base type; the call is valid because it is always made on this object, which is a
  // TfrmKovrel.
  Button5 = addButton("Button5", texts::kRegrasServicos,
                      static_cast<void (RuleEditorWindow::*)()>(&TfrmKovrel::Button5Click));
  // The stretch after the last button keeps the row packed to the left.
  buttons_->addStretch(1);

  auto& sql = core_->regras().cdsSql();
  auto& sqlExp = *core_->regras().cdsSQLEXP();
  addTab(sqlMasterTab(sql, "cmdMestre", "DBMemo2", texts::kUpdateVenda, "Label4", "DBMemo6", "Label6",
                      "DBMemo7"),
         texts::kTabSqlMestre);
  addTab(sqlTextTab(sql, "cmdItem", "DBMemo3"), texts::kTabSqlItens);
  addTab(decisionsTab(), texts::kTabDecisoes);
  addTab(totalsTab(), texts::kTabTotalizadores);
  addTab(expressionsTab(texts::kExpressoesHelpProduct.data(), texts::kExpressoesHelpProduct.size()),
         texts::kTabExpressoes);
  addTab(lastDecisionTab(), texts::kTabUltimaDecisao);
  addTab(sqlMasterTab(sqlExp, "Mestre", "DBMemo5", texts::kUpdateExpedicao, "Label7", "DBMemo9", "Label8",
                      "DBMemo8"),
         texts::kTabSqlMestreExp);
  addTab(sqlTextTab(sqlExp, "Item", "DBMemo4"), texts::kTabSqlItensExp);

  // Runs after all buttons exist; a locked rule set leaves only storing and importing disabled, so
  // loading, simulating and exporting stay available.
  if (core_->regrasTravadas()) {
    Button1->setEnabled(false);
    btCarregar->setEnabled(false);
  }
}

void TfrmKovrel::Button6Click() {
  // The simulator lives on the stack: exec blocks until it closes, and it is destroyed on return.
  TfrmSimulaCalc simulator(host_, *this);
  simulator.exec();
}

bool TfrmKovrel::unstoredEdits() {
  if (RuleEditorWindow::unstoredEdits()) return true;
  for (QWidget* window : host_.openWindows())
    // A services editor closed a moment ago (its edits left behind) waits for its deletion hidden.
    if (auto* editor = qobject_cast<RuleEditorWindow*>(window);
        editor && editor->isVisible() && editor->unstoredEdits())
      return true;
  return false;
}

void TfrmKovrel::Button5Click() {
  // Created without a parent, so the host's adopt takes over its lifetime; each click makes
  // another editor with a separate core.
  auto* editor = new TfrmKovrelServ(host_);
  host_.adopt(editor);
  editor->show();
}

}  // namespace configurator::forms
