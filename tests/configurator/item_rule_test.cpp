// The rule text of one item of an open order or expedition: the code that the decisions give it
// and the description of the decision that gave it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "platform/ui/message_box.h"
#include "tests/testlib/order_in_editor.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

const std::string kNotebook = "Normal-Nacional-Normal-Sem Substitui\xE7\xE3o-Dento Estado-";
const std::string kAnalgesico = "Normal-Nacional-Redu\xE7\xE3o ICMS-Com Substitui\xE7\xE3o-Dento Estado-";

struct ItemRuleCase {
  std::string name;
  std::vector<Decision> decisoes;
  std::string item;
  std::string regra;
  int boxes = 0;
  // Order 1001 with its items 1 to 4 (products 1, 2, 4 and 7), unless another select is given.
  std::string itens = "select * from ositenspro where codos = :codOs order by numitem";
  int os = 1001;
};

std::vector<ItemRuleCase> cases() {
  const std::vector<Decision> byProduct = {{10, kNotebook, "I.codpro = 1"}, {20, kAnalgesico, "1 = 1"}};
  // Order 1002's two items (products 3 and 6) both numbered 1, in the order of the select.
  const std::string twoFirstItems = "select codos, 1 as numitem, codpro from ositenspro where codos = :codOs";
  const std::vector<Decision> importedOrBook = {{30, "importado", "I.codpro = 3"},
                                                {60, "livro", "I.codpro = 6"}};
  return {
      {"the first decision that holds gives the code", byProduct, "1", "10-" + kNotebook},
      {"another item, another decision", byProduct, "2", "20-" + kAnalgesico},
      {"the item number is compared with blanks trimmed", byProduct, " 2\t", "20-" + kAnalgesico},
      {"the item number is compared as text", byProduct, "02", "0-"},
      {"an item number that no item carries gives code 0", byProduct, "9", "0-"},
      {"an empty item number gives code 0", byProduct, "", "0-"},
      {"no decision holds: code 0 and no description, though a decision has code 0",
       {{0, "Sem regra: revisar o cadastro", "1 = 2"}, {10, kNotebook, "1 = 2"}},
       "1",
       "0-"},
      {"a decision with code 0 that holds names itself",
       {{10, kNotebook, "1 = 2"}, {0, "Sem regra: revisar o cadastro", "1 = 1"}},
       "1",
       "0-Sem regra: revisar o cadastro"},
      {"two decisions with the same code: the one that held, the first",
       {{10, "primeira", "1 = 1"}, {10, "segunda", "1 = 2"}},
       "3",
       "10-primeira"},
      {"two decisions with the same code: the one that held, the second",
       {{10, "primeira", "I.codpro = 1"}, {10, "segunda", "1 = 1"}},
       "3",
       "10-segunda"},
      {"two items with the same number: the later one's code stands", importedOrBook, "1", "60-livro", 0,
       twoFirstItems + " order by codpro", 1002},
      {"the same items the other way round", importedOrBook, "1", "30-importado", 0,
       twoFirstItems + " order by codpro desc", 1002},
      {"a decision that raises shows its box and counts as false",
       {{10, "quebrada", "'x' = 1"}, {20, "boa", "1 = 1"}},
       "4",
       "20-boa",
       1},
  };
}

}  // namespace

TEST(ItemRule, CodeAndDescriptionOfOneItem) {
  testlib::TestDatabase db;
  for (const ItemRuleCase& c : cases()) {
    SCOPED_TRACE(c.name);
    Rules rules;
    rules.decisoes = c.decisoes;
    rules.itens = c.itens;
    storeRules(db, rules);
    platform::ui::MessageRecorder boxes;
    OrderInEditor order(db, c.os);
    EXPECT_EQ(order.core.RegraDoItem(c.item), c.regra);
    EXPECT_EQ(static_cast<int>(boxes.boxes().size()), c.boxes);
    // The walk of the items ends past the last row.
    EXPECT_TRUE(order.core.cdsItens().eof());
  }
}

// The expedition's items and master, with the rule set's expedition selects: expedition 8 ships
// order 1011, whose customer (6) is not the customer of the decision for code 40.
TEST(ItemRule, ItemOfAnExpedition) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  loadViewerOrders(db);
  storeDecisions(db, {{40,
                       "\xD3rg\xE3o p\xFA"
                       "blico",
                       "O.codcli = 3"},
                      {10, kNotebook, "I.codpro = 1"},
                      {30, "Normal-Fabricado-Normal-Sem Substitui\xE7\xE3o-Dento Estado-", "I.codpro = 8"}});
  auto connection = db.connect();
  TempFolder folder;
  EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
  core.ObtemRegrasBanco();
  core.AbreExpedicao("8");
  EXPECT_EQ(core.RegraDoItemExpedicao("1"), "10-" + kNotebook);
  EXPECT_EQ(core.RegraDoItemExpedicao("2"),
            "30-Normal-Fabricado-Normal-Sem Substitui\xE7\xE3o-Dento Estado-");
  EXPECT_EQ(core.RegraDoItemExpedicao("3"), "0-");
  EXPECT_TRUE(core.cdsEXPIten().eof());
}
