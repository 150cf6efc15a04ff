/*
 * Adds an Expedição tab to SimulatorWindow, with an expedition number edit, two buttons and two
 * grids, and passes the base the three product grid-layout names. Button3 opens the typed
 * expedition in the product editor's core and points both grids at that core's expedition
 * datasets. Button4 then simulates on the same core. saveLayouts also writes the core's totalizers
 * layout.
 */
#include "configurator/forms/product_simulator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "configurator/forms/form_texts.h"
#include "configurator/forms/product_editor.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/page_control.h"
#include "platform/ui/text_codec.h"
#include "support/grid_layout_file.h"

namespace configurator::forms {

using platform::ui::fromWindows1252;

TfrmSimulaCalc::TfrmSimulaCalc(EditorHost& host, TfrmKovrel& frmKovrel)
    : SimulatorWindow(host, frmKovrel, texts::kProductSimulatorCaption, 635,
                      {texts::kLayoutItens, texts::kLayoutMestre, texts::kLayoutExpres}),
      frmKovrel_(frmKovrel) {
  setObjectName("frmSimulaCalc");
  auto* expedicao = new QWidget;
  auto* column = new QVBoxLayout(expedicao);
  column->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(fromWindows1252(texts::kNumeroExpedicao), expedicao));
  Edit2 = new QLineEdit(expedicao);
  Edit2->setObjectName("Edit2");
  Edit2->setFixedWidth(90);
  row->addWidget(Edit2);
  // Same member-pointer upcast as in TfrmKovrel: the handler is called on this object, which is a
  // TfrmSimulaCalc.
  Button3 = button("Button3", texts::kAbrirExpedicao,
                   static_cast<void (SimulatorWindow::*)()>(&TfrmSimulaCalc::Button3Click));
  row->addWidget(Button3);
  Button4 = button("Button4", texts::kSimulaCalculo,
                   static_cast<void (SimulatorWindow::*)()>(&TfrmSimulaCalc::Button4Click));
  row->addWidget(Button4);
  row->addStretch(1);
  column->addLayout(row);
  DBGrid1 = grid("DBGrid1");
  // Stretch factors 2 and 3 give DBGrid1 two fifths of the spare height and DBGrid2 three fifths.
  column->addWidget(DBGrid1, 2);
  DBGrid2 = grid("DBGrid2");
  column->addWidget(DBGrid2, 3);
  upper_->addTab(expedicao, fromWindows1252(texts::kTabExpedicao));
  // Runs last, after the Expedição tab's grids have been built.
  loadLayouts();
}

void TfrmSimulaCalc::Button3Click() {
  EditorCore& e = frmKovrel_.core();
  // The typed number is converted back to Windows-1252 before the core sees it.
  e.AbreExpedicao(platform::ui::toWindows1252(Edit2->text()));
  // Both grids are pointed at the core's datasets again on every click.
  DBGrid1->setDataSet(&e.cdsEXP());
  DBGrid2->setDataSet(&e.cdsEXPIten());
}

void TfrmSimulaCalc::Button4Click() {
  frmKovrel_.core().SimulaExpedicao();
}

void TfrmSimulaCalc::saveLayouts() {
  SimulatorWindow::saveLayouts();
  // The base layouts are written first, then the totals grid's layout to the path the core gives;
  // the columns are the core's own, which the editor's grTotais also shows.
  support::saveColumnLayout(frmKovrel_.core().grTotais(), frmKovrel_.core().totalsLayoutPath());
}

}  // namespace configurator::forms
