/*
 * Lays out the common simulator in a vertical splitter: the order page on top, the expressions
 * grid and its help below. Opening binds grMestre and grItens to the editor core's order datasets
 * once AbreOS has run on the typed number. Calculating lends this window's prompts to the core for
 * the run, then binds grExpressoes to the expressions the run used. Column layouts are read and
 * written as files under the program folder, always in the order grItens, grMestre, grExpressoes.
 */
#include "configurator/forms/simulator_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <array>

#include "configurator/forms/editor_host.h"
#include "configurator/forms/form_texts.h"
#include "configurator/forms/rule_editor_window.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/error_box.h"
#include "platform/ui/gui_application.h"
#include "platform/ui/page_control.h"
#include "platform/ui/text_codec.h"
#include "support/grid_layout_file.h"
#include "support/grid_sort.h"

namespace configurator::forms {

using platform::ui::DbGrid;
using platform::ui::fromWindows1252;

SimulatorWindow::SimulatorWindow(EditorHost& host, RuleEditorWindow& editor, std::string_view caption,
                                 int height, Layouts layouts)
    : host_(host), editor_(editor), layouts_(layouts) {
  setWindowTitle(fromWindows1252(caption));
  // Set before the children are created so they inherit it.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);
  // The width is fixed at 944; the height comes from the subclass (630 for the services
  // simulator).
  resize(944, height);
  platform::ui::centreOnScreen(*this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* split = new QSplitter(Qt::Vertical, this);
  layout->addWidget(split);

  upper_ = new platform::ui::PageControl(platform::ui::PageControl::Style::FlatButtons, split);
  upper_->setObjectName("PageControl1");
  auto* venda = new QWidget;
  auto* column = new QVBoxLayout(venda);
  column->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  auto* numero = new QLabel(fromWindows1252(texts::kNumeroVenda), venda);
  row->addWidget(numero);
  Edit1 = new QLineEdit(venda);
  Edit1->setObjectName("Edit1");
  Edit1->setFixedWidth(90);
  row->addWidget(Edit1);
  // The button has no parent yet; adding it to the row gives it venda once the row joins venda's
  // layout.
  brAbrirOS = button("brAbrirOS", texts::kAbrirOs, &SimulatorWindow::brAbrirOSClick);
  row->addWidget(brAbrirOS);
  btCalcula = button("btCalcula", texts::kSimulaCalculo, &SimulatorWindow::btCalculaClick);
  row->addWidget(btCalcula);
  row->addSpacing(12);
  row->addWidget(new QLabel(fromWindows1252(texts::kDecisao), venda));
  lbDecisao = new platform::ui::ElidedLabel(venda);
  lbDecisao->setObjectName("lbDecisao");
  row->addWidget(lbDecisao, 1);
  btSalvarTabelas = button("btSalvarTabelas", texts::kSalvarTabelas, &SimulatorWindow::btSalvarTabelasClick);
  row->addWidget(btSalvarTabelas);
  column->addLayout(row);
  grMestre = grid("grMestre");
  // With stretches 2 and 3, the master grid gets two fifths of the free height and the items grid
  // three fifths.
  column->addWidget(grMestre, 2);
  grItens = grid("grItens");
  grItens->setIndicator(false);
  connect(grItens, &DbGrid::cellClicked, this, platform::ui::guard([this] { grItensCellClick(); }));
  column->addWidget(grItens, 3);
  upper_->addTab(venda, fromWindows1252(texts::kTabVenda));

  lower_ = new platform::ui::PageControl(platform::ui::PageControl::Style::Buttons, split);
  lower_->setObjectName("PageControl2");
  auto* expressoes = new QWidget;
  auto* lowerColumn = new QVBoxLayout(expressoes);
  lowerColumn->setContentsMargins(2, 2, 2, 2);
  // Not made with grid(), because its columns come from expressionColumns(); it therefore connects
  // its own title-click sort.
  grExpressoes = new DbGrid(expressionColumns(), expressoes);
  grExpressoes->setObjectName("grExpressoes");
  // It shows what the last calculation ran; the next one takes the editor's expressions anew, so
  // an edit here would be lost.
  grExpressoes->model().setReadOnly(true);
  connect(grExpressoes, &DbGrid::titleClicked, this,
          platform::ui::guard([this](int c) { support::OrdenaColuna(grExpressoes->columns(), c); }));
  lowerColumn->addWidget(grExpressoes, 3);
  // A copy of the 20 product help lines with the fifteenth (index 14) replaced by the simulator's
  // wording; the shared constant is left unchanged.
  std::array<std::string_view, 20> help = texts::kExpressoesHelpProduct;
  help[14] = texts::kExpressoesHelpSimulatorLine15;
  QPlainTextEdit* memo = helpMemo("Memo1", help.data(), help.size(), expressoes);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lowerColumn->addWidget(memo, 2);
  lower_->addTab(expressoes, fromWindows1252(texts::kTabExpressoes));
  // The splitter shares the height 3 to 2: for a height of 630, about 378 pixels go to the order
  // page and 252 to the expressions.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
}

std::string SimulatorWindow::layoutPath(std::string_view name) const {
  // Plain concatenation, so pasta must end with a separator: "C:/prog/" gives
  // "C:/prog/Dados/Cols/" followed by the name.
  return host_.pasta() + "Dados/Cols/" + std::string(name);
}

QPushButton* SimulatorWindow::button(const char* name, std::string_view caption,
                                     void (SimulatorWindow::*handler)()) {
  auto* b = new QPushButton(fromWindows1252(caption));
  b->setObjectName(name);
  b->setAutoDefault(false);
  // The call goes through a member pointer, which still dispatches virtually, so a subclass
  // override of brAbrirOSClick is the one that runs.
  connect(b, &QPushButton::clicked, this, platform::ui::guard([this, handler] { (this->*handler)(); }));
  return b;
}

DbGrid* SimulatorWindow::grid(const char* name) {
  auto* g = new DbGrid;
  g->setObjectName(name);
  // The lambda captures g, so each grid sorts its own columns by the clicked title.
  connect(g, &DbGrid::titleClicked, this,
          platform::ui::guard([g](int column) { support::OrdenaColuna(g->columns(), column); }));
  return g;
}

void SimulatorWindow::loadLayouts() {
  // The grids are bound to nothing yet: the columns come back, a marked sort does not.
  support::CarregaColunasGrid(grItens->columns(), layoutPath(layouts_.itens));
  support::CarregaColunasGrid(grMestre->columns(), layoutPath(layouts_.mestre));
  support::CarregaColunasGrid(grExpressoes->columns(), layoutPath(layouts_.expres));
}

void SimulatorWindow::brAbrirOSClick() {
  EditorCore& e = editor_.core();
  // The typed number is converted to Windows-1252 before the core parses it.
  e.AbreOS(platform::ui::toWindows1252(Edit1->text()));
  // The binding comes after AbreOS; if AbreOS throws, the grids keep whatever they showed before.
  grMestre->setDataSet(&e.cdsMestre());
  grItens->setDataSet(&e.cdsItens());
}

void SimulatorWindow::btCalculaClick() {
  EditorCore& e = editor_.core();
  {
    // The scope ends before the grid is bound, and the destructor also runs while an exception
    // unwinds, so the editor gets its own prompts back even when SimulaOS fails.
    BorrowedPrompts asking(e, prompts_, editor_.prompts());
    e.SimulaOS();
  }
  grExpressoes->setDataSet(&e.regras().cdsSimuFormItens());
}

void SimulatorWindow::btSalvarTabelasClick() {
  // A save that throws skips the confirmation box.
  saveLayouts();
  sayLayoutsSaved(*this);
}

void SimulatorWindow::saveLayouts() {
  support::saveColumnLayout(grItens->columns(), layoutPath(layouts_.itens));
  support::saveColumnLayout(grMestre->columns(), layoutPath(layouts_.mestre));
  support::saveColumnLayout(grExpressoes->columns(), layoutPath(layouts_.expres));
}

void SimulatorWindow::grItensCellClick() {
  platform::dataset::ClientDataSet* items = grItens->dataSet();
  // Before the first open, grItens has no dataset and the click does nothing.
  if (items == nullptr) return;
  // The decision that held for this item in the last calculation, found by the row it held on (two
  // decisions may share a code). An item that calculation did not reach names none.
  const HeldDecision* held = editor_.core().engine().decisionHeldFor(*items);
  // An empty text clears the label when the item reached no decision.
  lbDecisao->setFullText(held != nullptr ? fromWindows1252(held->descricao) : QString());
}

}  // namespace configurator::forms
