/*
 * Shared base of the rule editors. The constructor makes a window-owned core from the host's
 * connections and folder, gives it this window's prompts, and sets up a button row over a
 * flat-button page control. Subclasses then call addButton and the tab builders, which bind memos
 * and grids to the core's datasets. The handlers forward to the core or its RuleSet and report
 * through sayServerOrders and sayTextsCut. closeEvent confirms unstored edits, unhooks the
 * engine's last-decision callback and emits closed.
 */
#include "configurator/forms/rule_editor_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "configurator/forms/editor_host.h"
#include "configurator/forms/form_texts.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/error_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/page_control.h"
#include "platform/ui/text_codec.h"
#include "support/grid_sort.h"

namespace configurator::forms {

using platform::ui::DbGrid;
using platform::ui::DbMemo;
using platform::ui::fromWindows1252;
using platform::ui::GridColumn;

namespace {

// A designed column: field name and width in pixels.
struct Designed {
  const char* field;
  int width;
};

// Keeps the given order; every other GridColumn member stays at its default.
std::vector<GridColumn> designedColumns(std::initializer_list<Designed> list) {
  std::vector<GridColumn> columns;
  for (const Designed& d : list) {
    GridColumn c;
    c.fieldName = d.field;
    c.width = d.width;
    columns.push_back(std::move(c));
  }
  return columns;
}

QLabel* label(const char* name, std::string_view caption, QWidget* parent) {
  auto* l = new QLabel(fromWindows1252(caption), parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

// Six columns, 860 pixels wide in all (45+55+140+50+150+420); each call builds a fresh set, so
// these grids carry no saved layout.
std::vector<GridColumn> expressionColumns() {
  return designedColumns(
      {{"Ordem", 45}, {"CodCalc", 55}, {"Nome", 140}, {"Os_item", 50}, {"Campo", 150}, {"Formula", 420}});
}

// Lines are joined with '\n' without a trailing newline, so the 9 totalizer lines give 8 breaks;
// empty entries show as blank lines, and NoWrap keeps each entry on one screen line.
QPlainTextEdit* helpMemo(const char* name, const std::string_view* lines, std::size_t count,
                         QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QStringList text;
  for (std::size_t i = 0; i < count; ++i) text << fromWindows1252(lines[i]);
  memo->setPlainText(text.join(QLatin1Char('\n')));
  return memo;
}

RuleEditorWindow::RuleEditorWindow(EditorHost& host, RuleKind kind) : host_(host) {
  // prompts_ is declared before core_, so it already exists when the core is given it and is
  // destroyed after it.
  core_ = std::make_unique<EditorCore>(kind, host.dbxDB(), host.ibDb(), host.pasta());
  core_->setPrompts(prompts_);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  buttons_ = new QHBoxLayout;
  buttons_->setSpacing(4);
  layout->addLayout(buttons_);
  PageControl1 = new platform::ui::PageControl(platform::ui::PageControl::Style::FlatButtons, this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1, 1);
}

RuleEditorWindow::~RuleEditorWindow() {
  // The views go before the core whose datasets they show.
  delete PageControl1;
  PageControl1 = nullptr;
}

QPushButton* RuleEditorWindow::addButton(const char* name, std::string_view caption,
                                         void (RuleEditorWindow::*handler)()) {
  auto* button = new QPushButton(fromWindows1252(caption), this);
  button->setObjectName(name);
  buttons_->addWidget(button);
  // Button6Click is virtual, so calling through the member pointer reaches the subclass's
  // override.
  connect(button, &QPushButton::clicked, this, platform::ui::guard([this, handler] { (this->*handler)(); }));
  return button;
}

void RuleEditorWindow::addTab(QWidget* page, std::string_view caption) {
  PageControl1->addTab(page, fromWindows1252(caption));
}

DbMemo* RuleEditorWindow::dbMemo(const char* name, platform::dataset::ClientDataSet& dataSet,
                                 const char* field) {
  // Created without a parent; adding it to a page's layout makes it a child of that page.
  auto* memo = new DbMemo;
  memo->setObjectName(name);
  memo->bind(&dataSet, field);
  return memo;
}

// The master field and the object names vary per call, but the two update memos are always bound
// to the fields cmdUpMestre and cmdUpItem of the same dataset.
QWidget* RuleEditorWindow::sqlMasterTab(platform::dataset::ClientDataSet& texts, const char* masterField,
                                        const char* masterMemo, std::string_view masterUpdateCaption,
                                        const char* masterLabel, const char* upMestreMemo,
                                        const char* itemsLabel, const char* upItemMemo) {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(2, 2, 2, 2);
  row->addWidget(dbMemo(masterMemo, texts, masterField), 1);
  auto* right = new QVBoxLayout;
  right->addWidget(label(masterLabel, masterUpdateCaption, page));
  right->addWidget(dbMemo(upMestreMemo, texts, "cmdUpMestre"), 1);
  right->addWidget(label(itemsLabel, texts::kUpdateItens, page));
  right->addWidget(dbMemo(upItemMemo, texts, "cmdUpItem"), 1);
  row->addLayout(right, 1);
  return page;
}

QWidget* RuleEditorWindow::sqlTextTab(platform::dataset::ClientDataSet& texts, const char* field,
                                      const char* memo) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  column->addWidget(dbMemo(memo, texts, field));
  return page;
}

QWidget* RuleEditorWindow::decisionsTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  // The decision text (field Regras) sits over the decisions grid, sharing the height 2:3.
  column->addWidget(dbMemo("DBMemo1", core_->regras().cdsDecisoes(), "Regras"), 2);
  DBGrid3 = new DbGrid(designedColumns({{"CodDecisao", 80}, {"Descricao", 520}, {"CodCalc", 80}}), page);
  DBGrid3->setObjectName("DBGrid3");
  DBGrid3->setDataSet(&core_->regras().cdsDecisoes());
  // A title click passes the clicked column's index and the grid's own columns to
  // support::OrdenaColuna.
  connect(DBGrid3, &DbGrid::titleClicked, this,
          platform::ui::guard([this](int column) { support::OrdenaColuna(DBGrid3->columns(), column); }));
  column->addWidget(DBGrid3, 3);
  return page;
}

QWidget* RuleEditorWindow::totalsTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  // The columns are the core's: it restored their layout and sort when it was created.
  grTotais = new DbGrid(core_->grTotais(), page);
  grTotais->setObjectName("grTotais");
  // The totals grid shows cdsTotais, with the totalizers help under it at a 3:1 height ratio.
  grTotais->setDataSet(&core_->regras().cdsTotais());
  connect(grTotais, &DbGrid::titleClicked, this,
          platform::ui::guard([this](int column) { support::OrdenaColuna(grTotais->columns(), column); }));
  column->addWidget(grTotais, 3);
  column->addWidget(
      helpMemo("Memo2", texts::kTotalizadoresHelp.data(), texts::kTotalizadoresHelp.size(), page), 1);
  return page;
}

QWidget* RuleEditorWindow::expressionsTab(const std::string_view* helpLines, std::size_t helpCount) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  // Unlike grTotais, this grid gets fresh columns from expressionColumns, not the core's.
  grExpressoes = new DbGrid(expressionColumns(), page);
  grExpressoes->setObjectName("grExpressoes");
  grExpressoes->setDataSet(&core_->regras().cdsFormItens());
  connect(grExpressoes, &DbGrid::titleClicked, this, platform::ui::guard([this](int column) {
            support::OrdenaColuna(grExpressoes->columns(), column);
          }));
  column->addWidget(grExpressoes, 3);
  QPlainTextEdit* help = helpMemo("Memo1", helpLines, helpCount, page);
  // The scroll bar stays visible because the help lines outrun the memo's share of the page.
  help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(help, 2);
  return page;
}

QWidget* RuleEditorWindow::lastDecisionTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  edUltDecisao = new QPlainTextEdit(page);
  edUltDecisao->setObjectName("edUltDecisao");
  edUltDecisao->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Starts with the engine's current text; the callback below replaces it with each new last
  // decision.
  edUltDecisao->setPlainText(platform::ui::memoTextForQt(core_->engine().edUltDecisao()));
  // The callback captures this; closeEvent clears it, so the engine stops writing into a closed
  // window.
  core_->engine().onUltimaDecisao = [this](const std::string& text) {
    if (edUltDecisao) edUltDecisao->setPlainText(platform::ui::memoTextForQt(text));
  };
  column->addWidget(edUltDecisao);
  return page;
}

void RuleEditorWindow::Button1Click() {
  RuleSet& regras = core_->regras();
  // Pairs each grid's columns with its tab title; this needs decisionsTab, totalsTab and
  // expressionsTab to have run, since it reads DBGrid3, grTotais and grExpressoes.
  const std::vector<RuleSet::ShownGrid> grids = {{texts::kTabDecisoes, DBGrid3->columns()},
                                                 {texts::kTabTotalizadores, grTotais->columns()},
                                                 {texts::kTabExpressoes, grExpressoes->columns()}};
  // If askBeforeStoring returns false, nothing is stored and nothing is reported.
  if (!regras.askBeforeStoring(grids)) return;
  regras.GravaRegrasBanco();
  sayServerOrders(*this, regras);
}

void RuleEditorWindow::Button2Click() {
  // After loading, sayTextsCut reports on the rule set that was just read.
  core_->ObtemRegrasBanco();
  sayTextsCut(*this, core_->regras());
}

void RuleEditorWindow::btSalvarClick() {
  core_->regras().exportRuleFiles();
}

void RuleEditorWindow::btCarregarClick() {
  core_->regras().importRuleFiles();
}

bool RuleEditorWindow::unstoredEdits() {
  return core_->regras().edited();
}

void RuleEditorWindow::closeEvent(QCloseEvent* event) {
  // Asks only when the rule set reports edits; the default answer is No.
  if (unstoredEdits()) {
    const platform::ui::MessageBox question{.caption = "Confirma\xE7\xE3o",
                                            .text =
                                                "H\xE1 altera\xE7\xF5"
                                                "es n\xE3o gravadas. Deseja sair sem gravar?",
                                            .icon = platform::ui::Icon::Question,
                                            .buttons = platform::ui::Buttons::YesNo,
                                            .defaultAnswer = platform::ui::Answer::No,
                                            .owner = this};
    // Any answer other than Yes ignores the event, which leaves the window open with its edits.
    if (platform::ui::show(question) != platform::ui::Answer::Yes) {
      event->ignore();
      return;
    }
  }
  event->accept();
  // Cleared only once the close is accepted, so a window kept open still gets the last decision.
  core_->engine().onUltimaDecisao = nullptr;
  emit closed();
}

}  // namespace configurator::forms
