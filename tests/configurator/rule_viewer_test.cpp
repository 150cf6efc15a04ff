// The rule viewer without its window, on the fixture's orders: the items with a rule, the products
// without rule with every classification, the order lookup, layouts, and errors midway.

#include "configurator/rules/rule_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "configurator/rules/rule_viewer_queries.h"
#include "platform/ui/message_box.h"
#include "support/grid_sort.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

const char* const kRegrasFields[] = {"CODIGO",   "DESCRICAO", "CALCAUTO", "EMISSOR", "PRODUTO",
                                     "ICMSPROD", "SUBST",     "DESTINO",  "CLIENTE"};
const char* const kSemCodCalcFields[] = {
    "CODIGO",         "DESCRICAO",    "Ignorar C\xE1lc. Autom\xE1tico?",  "Emissor",
    "Origem",         "ICMS Produto", "Substitui\xE7\xE3o Tribut\xE1ria", "Destino",
    "Destinat\xE1rio"};

// The rows in the dataset's current order, the named fields of each. The classifications come from
// the server as fixed-length texts padded with blanks; the padding is left out here.
template <std::size_t N>
Rows rowsOf(platform::dataset::ClientDataSet& ds, const char* const (&fields)[N]) {
  Rows rows;
  if (!ds.active()) return rows;
  for (ds.first(); !ds.eof(); ds.next()) {
    std::vector<std::string> row;
    for (const char* f : fields) {
      std::string value = ds.fieldByName(f).asString();
      value.erase(value.find_last_not_of(' ') + 1);
      row.push_back(std::move(value));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::string kNotebookRule = "Normal-Nacional-Normal-Sem Substitui\xE7\xE3o-Dento Estado-";
const std::string kAnalgesicoRule = "Normal-Nacional-Redu\xE7\xE3o ICMS-Com Substitui\xE7\xE3o-Dento Estado-";

// Decisions by product, and one by customer that comes first; the demo rule set's selects.
class RuleViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    loadViewerOrders(db);
    storeDecisions(db, {{40,
                         "Normal-Nacional-Normal-Com Substitui\xE7\xE3o-Fora Estado-\xD3rg\xE3o p\xFA"
                         "blico",
                         "O.codcli = 3"},
                        {10, kNotebookRule, "I.codpro = 1"},
                        {20, kAnalgesicoRule, "I.codpro = 2"},
                        {30, "Normal-Nacional-Normal-Com Substitui\xE7\xE3o-Dento Estado-", "I.codpro = 4"}});
    connection = db.connect();
  }

  testlib::TestDatabase db;
  TempFolder folder;
  std::unique_ptr<platform::db::Connection> connection;
};

}  // namespace

TEST_F(RuleViewerTest, ListsOfAnOrder) {
  struct Case {
    int os;
    Rows regras;
    Rows semCodCalc;
  };
  const Case cases[] = {
      {1011,
       {{"MED-2002", "Analg\xE9sico 500mg cx c/ 20", " N\xE3o", "Normal", "Nacional", "Redu\xE7\xE3o ICMS",
         "Com Substitui\xE7\xE3o", "Dento Estado", " Isento I.E."},
        {"NB-1001", "Notebook 14\" A\xE7\xE3o Pro", " N\xE3o", "Normal", "Nacional", "Normal",
         "Sem Substitui\xE7\xE3o", "Dento Estado", " Isento I.E."}},
       {{"ADU-1010", "Adubo NPK 10-10-10 50kg", "N\xE3o", "Normal", "N\xE3o Cadastrado", "Redu\xE7\xE3o ICMS",
         "Sem Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."},
        {"CAB-1111", "Cabo de rede Cat6 caixa 305m", "N\xE3o", "Normal", "", "Normal",
         "Sem Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."},
        {"FER-8008", "Furadeira de impacto 650W", "N\xE3o", "Normal", "Fabricado", "Normal",
         "Sem Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."},
        {"IMP-3003", "Monitor 27\" importado", "N\xE3o", "Normal", "Importado", "Normal",
         "Sem Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."},
        {"LIV-6006",
         "Livro t\xE9"
         "cnico de tributa\xE7\xE3o",
         "N\xE3o", "Normal", "Nacional", "Isento e Redu\xE7\xE3o: errado!", "Sem Substitui\xE7\xE3o",
         "Dento Estado", "Isento I.E."},
        {"LUB-4004", "\xD3leo lubrificante 1L", "N\xE3o", "Normal", "Nacional", "Normal",
         "Com Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."},
        {"SEM-9009",
         "Sementes de milho h\xED"
         "brido 20kg",
         "N\xE3o", "Normal", "Imp. Adiq. Mercado Interno", "Isento ICMS", "Sem Substitui\xE7\xE3o",
         "Dento Estado", "Isento I.E."}}},
      {1001,
       {{"LUB-4004", "\xD3leo lubrificante 1L", " N\xE3o", "Normal", "Nacional", "Normal",
         "Com Substitui\xE7\xE3o", "Dento Estado", " Revenda"}},
       {{"MED-2002", "Analg\xE9sico 500mg cx c/ 20", "N\xE3o", "Normal", "Nacional", "Redu\xE7\xE3o ICMS",
         "Com Substitui\xE7\xE3o", "Dento Estado", "Revenda"},
        {"NB-1001", "Notebook 14\" A\xE7\xE3o Pro", "N\xE3o", "Normal", "Nacional", "Normal",
         "Sem Substitui\xE7\xE3o", "Dento Estado", "Revenda"}}},
      // The second item's product has no substitution figure for the customer's state.
      {1002,
       {},
       {{"IMP-3003", "Monitor 27\" importado", "Sim", "Normal", "Importado", "Normal",
         "Com Substitui\xE7\xE3o", "Fora Estado", "Consumidor"}}},
      {1004,
       {},
       {{"MED-2002", "Analg\xE9sico 500mg cx c/ 20", "N\xE3o", "Simples Nacional", "Nacional",
         "Redu\xE7\xE3o ICMS", "Com Substitui\xE7\xE3o", "Fora Estado", "Suframa"},
        {"NB-1001", "Notebook 14\" A\xE7\xE3o Pro", "N\xE3o", "Simples Nacional", "Nacional", "Normal",
         "Sem Substitui\xE7\xE3o", "Fora Estado", "Suframa"}}},
      {1012,
       {{"NB-1001", "Notebook 14\" A\xE7\xE3o Pro", " Sim", "Normal", "Nacional", "Normal",
         "Com Substitui\xE7\xE3o", "Fora Estado",
         " \xD3rg\xE3o P\xFA"
         "blico"}},
       {{"CIR-5005", "Bisturi cir\xFArgico n\xBA 3", "Sim", "Normal", "Nacional", "Normal",
         "Sem Substitui\xE7\xE3o", "Fora Estado",
         "\xD3rg\xE3o P\xFA"
         "blico"}}},
      {1013,
       {},
       {{"MED-2002", "Analg\xE9sico 500mg cx c/ 20", "N\xE3o", "Normal", "Nacional", "Redu\xE7\xE3o ICMS",
         "Com Substitui\xE7\xE3o", "Fora Estado", "Simples Nacional"}}},
      {1014,
       {},
       {{"NB-1001", "Notebook 14\" A\xE7\xE3o Pro", "N\xE3o", "Simples Nacional", "Nacional", "Normal",
         "Sem Substitui\xE7\xE3o", "Dento Estado", ""}}},
      // Not a sale: no order is looked for but order 0.
      {1003, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    RuleViewer viewer(1, *connection, folder.path());
    viewer.FNumero = c.os;
    viewer.FormShow();
    EXPECT_EQ(sorted(rowsOf(viewer.cdsRegras(), kRegrasFields)), c.regras);
    EXPECT_EQ(sorted(rowsOf(viewer.cdsSemCodCalc(), kSemCodCalcFields)), c.semCodCalc);
    EXPECT_TRUE(viewer.cdsSemCodCalc().active());
    EXPECT_EQ(viewer.FNumero, c.os == 1003 ? 0 : c.os - 1000);
  }
}

// The rows with a rule are inserted each before the one before it, so they stand in the reverse of
// the order in which the server returns the items.
TEST_F(RuleViewerTest, RulesStandInTheReverseOfTheServersOrder) {
  RuleViewer viewer(1, *connection, folder.path());
  viewer.FNumero = 1011;
  viewer.FormShow();
  std::vector<std::string> server;
  for (auto q = connection->openQuery(ItemRuleQuery(1), {std::int64_t{11}}); !q->eof(); q->next())
    server.push_back(q->fieldByName("codigo").asString());
  std::reverse(server.begin(), server.end());
  std::vector<std::string> shown;
  for (const auto& row : rowsOf(viewer.cdsRegras(), kRegrasFields)) shown.push_back(row[0]);
  EXPECT_EQ(shown, server);
}

// The label's text: the rule of the item named by its number, even when other items have a rule.
TEST_F(RuleViewerTest, RuleOfTheNamedItem) {
  struct Case {
    int kind;
    int numero;
    std::string item;
    std::string regra;
  };
  const Case cases[] = {
      {1, 1011, "8", "20-" + kAnalgesicoRule},
      {1, 1011, "1", "10-" + kNotebookRule},
      {1, 1012, "2",
       "40-Normal-Nacional-Normal-Com Substitui\xE7\xE3o-Fora Estado-\xD3rg\xE3o p\xFA"
       "blico"},
      {1, 1011, "", "0-"},
      // Not a sale (tipo 1), or no such order: no rule text at all.
      {1, 1003, "1", ""},
      {1, 999, "1", ""},
      {2, 8, "1", "10-" + kNotebookRule},
      {2, 8, "3", "30-Normal-Nacional-Normal-Com Substitui\xE7\xE3o-Dento Estado-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.numero) + "/" + c.item);
    EXPECT_EQ(RegraDoItemDoDocumento(c.kind, c.numero, c.item, *connection, folder.path()), c.regra);
  }
}

// An expedition lists its own items; the order it ships gives the customer and the flags.
TEST_F(RuleViewerTest, ListsOfAnExpedition) {
  RuleViewer viewer(2, *connection, folder.path());
  viewer.FNumero = 8;
  viewer.FormShow();
  EXPECT_EQ(rowsOf(viewer.cdsRegras(), kRegrasFields),
            (Rows{{"NB-1001", "Notebook 14\" A\xE7\xE3o Pro", " N\xE3o", "Normal", "Nacional", "Normal",
                   "Sem Substitui\xE7\xE3o", "Dento Estado", " Isento I.E."}}));
  EXPECT_EQ(sorted(rowsOf(viewer.cdsSemCodCalc(), kSemCodCalcFields)),
            (Rows{{"FER-8008", "Furadeira de impacto 650W", "N\xE3o", "Normal", "Fabricado", "Normal",
                   "Sem Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."},
                  {"LUB-4004", "\xD3leo lubrificante 1L", "N\xE3o", "Normal", "Nacional", "Normal",
                   "Com Substitui\xE7\xE3o", "Dento Estado", "Isento I.E."}}));
  EXPECT_EQ(viewer.FNumero, 8);
}

// An error ends FormShow where it happens: the items decided before it keep their rows, and the list
// of products without rule is not opened. Here the decisions for product 2 do not compile.
TEST_F(RuleViewerTest, AnErrorKeepsWhatWasDoneBeforeIt) {
  storeDecisions(db, {{10, kNotebookRule, "I.codpro = 1"}, {20, "quebrada", "I.codpro = 2 { "}});
  std::vector<std::string> before;  // the items that the server returns before item 8
  for (auto q = connection->openQuery(ItemRuleQuery(1), {std::int64_t{11}}); !q->eof(); q->next()) {
    if (q->fieldByName("numitem").asInteger() == 8) break;
    before.push_back(q->fieldByName("codigo").asString());
  }
  ASSERT_FALSE(before.empty()) << "the fixture no longer decides an item before the failing one";
  RuleViewer viewer(1, *connection, folder.path());
  viewer.FNumero = 1011;
  EXPECT_ANY_THROW(viewer.FormShow());
  std::vector<std::string> shown;
  for (const auto& row : rowsOf(viewer.cdsRegras(), kRegrasFields)) shown.push_back(row[0]);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, before);
  EXPECT_FALSE(viewer.cdsSemCodCalc().active());
}

// "Salvar Tabelas" writes both layouts; a viewer shown later loads them with their widths and replays
// the sorts that their titles show.
TEST_F(RuleViewerTest, LayoutsAreSavedAndLoadedWithTheirSorts) {
  std::filesystem::create_directories(folder.path() + "Dados/Cols");
  {
    RuleViewer viewer(1, *connection, folder.path());
    viewer.FNumero = 1011;
    viewer.FormShow();
    support::OrdenaColuna(viewer.DBGrid1(), 0);  // CODIGO ascending
    support::OrdenaColuna(viewer.DBGrid2(), 4);  // Origem ascending, then descending
    support::OrdenaColuna(viewer.DBGrid2(), 4);
    viewer.DBGrid2().setWidth(1, 321);
    viewer.DBGrid2().move(1, 8);
    viewer.Button1Click();
  }
  RuleViewer viewer(1, *connection, folder.path());
  viewer.FNumero = 1011;
  viewer.FormShow();
  EXPECT_EQ(viewer.DBGrid1().at(0).titleFont.color, platform::ui::colors::clRed);
  std::vector<std::string> codigos;
  for (const auto& row : rowsOf(viewer.cdsRegras(), kRegrasFields)) codigos.push_back(row[0]);
  EXPECT_EQ(codigos, (std::vector<std::string>{"MED-2002", "NB-1001"}));

  auto& grid2 = viewer.DBGrid2();
  ASSERT_EQ(grid2.count(), 9);
  EXPECT_EQ(grid2.at(8).fieldName, "DESCRICAO");
  EXPECT_EQ(grid2.at(8).width, 321);
  EXPECT_EQ(grid2.at(3).fieldName, "Origem");
  EXPECT_EQ(grid2.at(3).titleFont.color, platform::ui::colors::clMaroon);
  std::vector<std::string> origens;
  for (const auto& row : rowsOf(viewer.cdsSemCodCalc(), kSemCodCalcFields)) origens.push_back(row[4]);
  EXPECT_EQ(origens, (std::vector<std::string>{"N\xE3o Cadastrado", "Nacional", "Nacional", "Importado",
                                               "Imp. Adiq. Mercado Interno", "Fabricado", ""}));
}

// A fresh installation has no Dados/Cols: saving makes it. Where it cannot be made (a file named
// Dados), the first layout fails.
TEST_F(RuleViewerTest, SavingMakesTheLayoutFolder) {
  RuleViewer viewer(1, *connection, folder.path());
  viewer.Button1Click();
  EXPECT_EQ(filesIn(folder.path() + "Dados/Cols"),
            (std::vector<std::string>{"GridColsRegraComCODCALC", "GridColsRegraSemCODCALC"}));

  TempFolder blocked;
  writeFile(blocked.path() + "Dados", "");
  RuleViewer other(1, *connection, blocked.path());
  try {
    other.Button1Click();
    ADD_FAILURE() << "saved where Dados is a file";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what())
                  .find("Cannot create file \"" + blocked.path() + "Dados/Cols/GridColsRegraComCODCALC\""),
              std::string::npos)
        << error.what();
  }
}

// The classifications are fixed-length texts of the widths their longest value needs, and the texts
// of the items with a rule keep their blanks.
TEST_F(RuleViewerTest, ClassificationsAreFixedLengthTexts) {
  RuleViewer viewer(1, *connection, folder.path());
  viewer.FNumero = 1011;
  viewer.FormShow();
  auto& semCodCalc = viewer.cdsSemCodCalc();
  std::vector<std::pair<std::string, int>> sizes;
  for (const auto& def : semCodCalc.fieldDefs()) sizes.emplace_back(def.name, def.size);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::pair<std::string, int>>{{"CODIGO", 20},
                                                             {"DESCRICAO", 160},
                                                             {"Destinat\xE1rio", 16},
                                                             {"Destino", 12},
                                                             {"Emissor", 16},
                                                             {"ICMS Produto", 25},
                                                             {"Ignorar C\xE1lc. Autom\xE1tico?", 3},
                                                             {"Origem", 26},
                                                             {"Substitui\xE7\xE3o Tribut\xE1ria", 16}}));
  auto& regras = viewer.cdsRegras();
  regras.first();
  EXPECT_EQ(regras.fieldByName("CALCAUTO").asString(), " N\xE3o ");
  EXPECT_EQ(regras.fieldByName("CLIENTE").asString(), " Isento I.E.      ");
}
