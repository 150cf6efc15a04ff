// The rule viewer as a real window (offscreen) on the fixture's orders: its texts and layout, its two
// grids, the error box of a failing showing, and the layouts saved and loaded through its button.
// The application is the one forms_test.cpp makes for every test of this executable.

#include "configurator/forms/rule_viewer_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <memory>

#include "platform/ui/db_grid.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_codec.h"
#include "support/grid_sort.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace configurator::forms;
using namespace testlib;
using platform::ui::DbGrid;

namespace {

QString q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QStringList titles(DbGrid& g) {
  QStringList out;
  for (int c = 0; c < g.model().columnCount(); ++c)
    out << g.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return out;
}

// A column's cells, top to bottom, without the padding of fixed-length texts.
QStringList cells(DbGrid& g, int c) {
  QStringList out;
  for (int r = 0; r < g.model().rowCount(); ++r) out << g.model().index(r, c).data().toString().trimmed();
  return out;
}

QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

const char* const kNotebook = "Normal-Nacional-Normal-Sem Substitui\xE7\xE3o-Dento Estado-";
const char* const kAnalgesico = "Normal-Nacional-Redu\xE7\xE3o ICMS-Com Substitui\xE7\xE3o-Dento Estado-";

class ViewerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    loadViewerOrders(db);
    storeDecisions(db, {{10, kNotebook, "I.codpro = 1"}, {20, kAnalgesico, "I.codpro = 2"}});
    conn = db.connect();
  }

  // The viewer of an order as the host's tag shows it: the label set, then the first showing.
  std::unique_ptr<TfrmVeRegra> show(int os, const std::string& item) {
    auto window = std::make_unique<TfrmVeRegra>(1, *conn, folder.path());
    window->setRegra(RegraDoItemDoDocumento(1, os, item, *conn, folder.path()));
    window->FNumero() = os;
    window->show();
    return window;
  }

  static DbGrid& grid(QWidget& w, const char* name) { return *w.findChild<DbGrid*>(name); }

  testlib::TestDatabase db;
  std::unique_ptr<platform::db::Connection> conn;
  TempFolder folder;
  platform::ui::MessageRecorder boxes;
};

}  // namespace

TEST_F(ViewerWindow, ShowsTheNamedItemsRuleAndBothLists) {
  auto w = show(1011, "8");
  EXPECT_EQ(w->windowTitle(), q("Ver regra utilizada"));
  EXPECT_EQ(w->size(), QSize(873, 337));
  const QRect screen = w->screen()->availableGeometry();
  EXPECT_LE(std::abs(w->frameGeometry().center().x() - screen.center().x()), 2);
  EXPECT_LE(std::abs(w->frameGeometry().center().y() - screen.center().y()), 2);

  auto* lblRegra = w->findChild<QLabel*>("lblRegra");
  ASSERT_NE(lblRegra, nullptr);
  EXPECT_EQ(lblRegra->text(), q("20-Normal-Nacional-Redução ICMS-Com Substituição-Dento Estado-"));
  QStringList labels;
  for (QLabel* label : w->findChildren<QLabel*>()) {
    labels << label->text();
    if (label == lblRegra || label->text() == q("Regra utilizada :")) {
      EXPECT_EQ(label->font().pixelSize(), 13);
    }
  }
  EXPECT_TRUE(labels.contains(q("Regra utilizada :")));
  EXPECT_TRUE(labels.contains(q("Produtos que não se enquadraram em nenhuma Regra de Tributação:")));
  EXPECT_EQ(w->findChild<QPushButton*>("Button1")->text(), q("Salvar Tabelas"));

  const QStringList expected =
      q("Código|Produto|Ignorar Cálc. Automático?|Emissor|Origem|ICMS|Substituição Tributária|Destino|"
        "Destinatário")
          .split('|');
  DbGrid& regras = grid(*w, "DBGrid1");
  DbGrid& semCodCalc = grid(*w, "DBGrid2");
  EXPECT_EQ(titles(regras), expected);
  EXPECT_EQ(titles(semCodCalc), expected);
  // Above, the items with a code and the columns of their rules; below, the products without one.
  EXPECT_EQ(sorted(cells(regras, 0)), (QStringList{"MED-2002", "NB-1001"}));
  EXPECT_EQ(sorted(cells(regras, 5)), (QStringList{"Normal", q("Redução ICMS")}));
  EXPECT_EQ(cells(regras, 8), (QStringList{q("Isento I.E."), q("Isento I.E.")}));
  EXPECT_EQ(sorted(cells(semCodCalc, 0)), (QStringList{"ADU-1010", "CAB-1111", "FER-8008", "IMP-3003",
                                                       "LIV-6006", "LUB-4004", "SEM-9009"}));
  EXPECT_TRUE(cells(semCodCalc, 5).contains(q("Isento e Redução: errado!")));
  EXPECT_TRUE(boxes.boxes().empty());
}

// The label shows the item named by the host, whichever other items have a rule; an order that is not
// a sale shows an empty label and empty lists.
TEST_F(ViewerWindow, LabelAndListsOfOtherOrders) {
  auto notebook = show(1011, "1");
  EXPECT_EQ(notebook->findChild<QLabel*>("lblRegra")->text(),
            q("10-Normal-Nacional-Normal-Sem Substituição-Dento Estado-"));
  EXPECT_EQ(grid(*notebook, "DBGrid1").model().rowCount(), 2);

  auto notASale = show(1003, "1");
  EXPECT_EQ(notASale->findChild<QLabel*>("lblRegra")->text(), QString());
  EXPECT_EQ(grid(*notASale, "DBGrid1").model().rowCount(), 0);
  EXPECT_EQ(grid(*notASale, "DBGrid2").model().rowCount(), 0);
  EXPECT_TRUE(boxes.boxes().empty());
}

// A rule as long as a description can be (250 characters) leaves the window its size: the label
// shows what fits, the whole rule in its tool tip.
TEST_F(ViewerWindow, ALongRuleKeepsTheWindowsSize) {
  std::string longRule = kAnalgesico;
  while (longRule.size() < 250) longRule += " Venda interestadual com ST";
  longRule.resize(250);
  storeDecisions(db, {{10, kNotebook, "I.codpro = 1"}, {20, longRule, "I.codpro = 2"}});
  auto w = show(1011, "8");
  QApplication::processEvents();
  EXPECT_EQ(w->size(), QSize(873, 337));
  auto* lblRegra = w->findChild<QLabel*>("lblRegra");
  EXPECT_EQ(lblRegra->text(), platform::ui::fromWindows1252("20-" + longRule));
  EXPECT_EQ(lblRegra->toolTip(), lblRegra->text());
  EXPECT_LT(lblRegra->geometry().right(), w->findChild<QPushButton*>("Button1")->geometry().left());
}

// A title click does not sort: the rows stay where they are and no title is marked.
TEST_F(ViewerWindow, TitlesDoNotSort) {
  auto w = show(1011, "8");
  DbGrid& semCodCalc = grid(*w, "DBGrid2");
  const QStringList before = cells(semCodCalc, 0);
  ASSERT_NE(before, sorted(before)) << "the fixture's rows already stand sorted";
  emit semCodCalc.horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(cells(semCodCalc, 0), before);
  EXPECT_EQ(semCodCalc.columns().at(0).titleFont.color, platform::ui::GridFont{}.color);
}

// A decision that does not compile stops the showing at that item: the error box, and the window
// with the rows added before it and no products-without-rule list.
TEST_F(ViewerWindow, AnErrorWhileShowingIsBoxedAndTheWindowKeepsWhatWasDone) {
  storeDecisions(db, {{10, kNotebook, "I.codpro = 1"}, {20, "quebrada", "I.codpro = 2 { "}});
  auto w = show(1011, "1");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Error);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->findChild<QLabel*>("lblRegra")->text(),
            q("10-Normal-Nacional-Normal-Sem Substituição-Dento Estado-"));
  EXPECT_LT(grid(*w, "DBGrid1").model().rowCount(), 2);
  EXPECT_EQ(grid(*w, "DBGrid2").model().rowCount(), 0);
}

// "Salvar Tabelas" on a fresh folder makes Dados/Cols, keeps widths, order and sorts, and says so;
// the next viewer shows them, with the rows sorted.
TEST_F(ViewerWindow, LayoutsSavedThroughTheButtonComeBackSorted) {
  ASSERT_FALSE(std::filesystem::exists(folder.path() + "Dados"));
  {
    auto w = show(1011, "8");
    DbGrid& semCodCalc = grid(*w, "DBGrid2");
    semCodCalc.horizontalHeader()->resizeSection(1, 333);
    support::OrdenaColuna(semCodCalc.columns(), 0);  // the code ascending: a red title
    w->findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "As colunas das tabelas foram salvas.");
    EXPECT_EQ(boxes.boxes()[0].owner, w.get());
  }
  auto w = show(1011, "8");
  DbGrid& semCodCalc = grid(*w, "DBGrid2");
  EXPECT_EQ(semCodCalc.columnWidth(1), 333);
  EXPECT_EQ(cells(semCodCalc, 0), sorted(cells(semCodCalc, 0)));
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "Dados/Cols/GridColsRegraComCODCALC"));
}

// Where the layout folder cannot be made (a file named Dados), the button shows the error of the
// first file and no other box.
TEST_F(ViewerWindow, SavingWhereTheFolderCannotBeMadeShowsTheError) {
  writeFile(folder.path() + "Dados", "");
  auto w = show(1011, "8");
  w->findChild<QPushButton*>("Button1")->click();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("GridColsRegraComCODCALC"), std::string::npos)
      << boxes.boxes()[0].text;
}
