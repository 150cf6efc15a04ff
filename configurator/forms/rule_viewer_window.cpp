/*
 * Builds the rule viewer dialog around a RuleViewer it owns: a top row with the rule label and a
 * layout-saving button, then two grids, each bound to one of the viewer's datasets and built on
 * one of its column lists. The viewer's work runs once, from the first show event through
 * FormShow, and later shows do not repeat it. The button lets the viewer save and then shows the
 * shared confirmation box.
 */
#include "configurator/forms/rule_viewer_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "configurator/forms/form_texts.h"
#include "configurator/forms/window_prompts.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/error_box.h"
#include "platform/ui/gui_application.h"
#include "platform/ui/text_codec.h"

namespace configurator::forms {

using platform::ui::DbGrid;
using platform::ui::fromWindows1252;

namespace {

// The 13-pixel font of the labels at the top.
template <class Label>
Label* big(Label* label) {
  // The copy keeps the family the label inherited from the dialog (MS Sans Serif) and changes only
  // the size; returning the same pointer lets the call wrap a new label.
  QFont font = label->font();
  font.setPixelSize(13);
  label->setFont(font);
  return label;
}

}  // namespace

TfrmVeRegra::TfrmVeRegra(int kind, platform::db::Connection& dbxDB, const std::string& pasta, QWidget* parent)
    : QDialog(parent), viewer_(kind, dbxDB, pasta) {
  setObjectName("frmVeRegra");
  setWindowTitle(fromWindows1252(texts::kViewerCaption));
  // Set before any child is created, so every label and grid starts from this 8-point font.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);
  resize(873, 337);
  platform::ui::centreOnScreen(*this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(big(new QLabel(fromWindows1252(texts::kRegraUtilizada), this)));
  // A long rule shows what fits; the window keeps its size.
  lblRegra = big(new platform::ui::ElidedLabel(this));
  lblRegra->setObjectName("lblRegra");
  // Stretch 1 gives the label all the spare width of the row, so the caption and the button keep
  // their natural sizes.
  top->addWidget(lblRegra, 1);
  Button1 = new QPushButton(fromWindows1252(texts::kSalvarTabelas), this);
  Button1->setObjectName("Button1");
  // Without this, the focused button would become the dialog's default and Enter would press it.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, platform::ui::guard([this] { Button1Click(); }));
  top->addWidget(Button1);
  layout->addLayout(top);

  // The grids show the viewer's column lists; a title click does not sort.
  DBGrid1 = new DbGrid(viewer_.DBGrid1(), this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setDataSet(&viewer_.cdsRegras());
  // Both grids take stretch 1, so they share the height below the top row equally.
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(new QLabel(fromWindows1252(texts::kProdutosSemRegra), this));
  DBGrid2 = new DbGrid(viewer_.DBGrid2(), this);
  DBGrid2->setObjectName("DBGrid2");
  DBGrid2->setDataSet(&viewer_.cdsSemCodCalc());
  layout->addWidget(DBGrid2, 1);
}

TfrmVeRegra::~TfrmVeRegra() {
  // The grids show the viewer's datasets and column lists: they go before the viewer does.
  delete DBGrid1;
  // Without these deletes, the QDialog base would destroy its child grids only after viewer_ had
  // already been destroyed.
  delete DBGrid2;
}

void TfrmVeRegra::setRegra(const std::string& regra) {
  lblRegra->setFullText(fromWindows1252(regra));
}

void TfrmVeRegra::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent comes with every show, so shown_ holds the work to the first one.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TfrmVeRegra::FormShow() {
  platform::ui::guarded([this] { viewer_.FormShow(); });
}

void TfrmVeRegra::Button1Click() {
  viewer_.Button1Click();
  // The confirmation comes only after the viewer's save returns; if that save throws, no box is
  // shown.
  sayLayoutsSaved(*this);
}

}  // namespace configurator::forms
