// The rule engine on orders opened from an embedded Firebird database.

#include "configurator/rules/rule_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "interpreter/script_error.h"
#include "interpreter/user_break.h"
#include "platform/ui/message_box.h"
#include "support/general.h"
#include "support/grid_layout_file.h"
#include "tests/testlib/order_in_editor.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

struct Expect {
  int item;  // 0: the order (master); n: the n-th item
  std::string field;
  std::string value;
};

struct EngineCase {
  std::string name;
  Rules rules = {};
  int os = 0;
  std::vector<Expect> expect = {};
  bool fails = false;
  std::vector<std::string> boxTexts = {};
  std::string setup = "";
};

// Order 1002 has two items: 1 x 1899,90 and 4 x 89,90. Order 1001 has four, the second with
// preco 12,345 and quantidade 10. Order 1005 (made by the cases that need it) has none.
const char* kOrderWithoutItems =
    "INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA, REVCONS) VALUES (5, 1005, 2, 1, 1, 1)";

std::vector<EngineCase> cases() {
  std::vector<EngineCase> all;
  {
    EngineCase c{"first decision that holds gives the code"};
    c.rules.decisoes = {{10, "A", "1 = 1"}, {20, "B", "1 = 1"}};
    c.rules.expressoes = {{10, 2, "CODCALC", "10"}, {20, 2, "CODCALC", "20"}};
    c.os = 1002;
    c.expect = {{1, "CODCALC", "10"}, {2, "CODCALC", "10"}};
    all.push_back(c);
  }
  {
    EngineCase c{"no decision holds: code 0"};
    c.rules.decisoes = {{10, "A", "1 = 2"}};
    c.rules.expressoes = {{10, 2, "VALORICMS", "1"}, {0, 2, "VALORICMS", "7"}};
    c.os = 1002;
    c.expect = {{1, "VALORICMS", "7"}, {2, "VALORICMS", "7"}};
    all.push_back(c);
  }
  {
    EngineCase c{"references with decimal commas"};
    c.rules.expressoes = {{0, 2, "VALORTOTAL", "I.preco * I.quantidade"}};
    c.os = 1001;
    c.expect = {{2, "VALORTOTAL", "123,45"}, {3, "VALORTOTAL", "148,75"}};
    all.push_back(c);
  }
  {
    // It used to vanish with its blank, and 0 - + 1 * 1899,90 wrote a negative value.
    EngineCase c{"a number with a point fails the formula"};
    c.rules.expressoes = {{0, 2, "VALORTOTAL", "0 - 0.5 + I.quantidade * I.preco"}};
    c.os = 1002;
    c.fails = true;
    all.push_back(c);
  }
  {
    EngineCase c{"a reference runs into End;"};
    c.rules.expressoes = {{0, 2, "VALORICMS", "I.quantidade"}};
    c.os = 1002;
    c.expect = {{1, "VALORICMS", "1"}, {2, "VALORICMS", "4"}};
    all.push_back(c);
  }
  {
    EngineCase c{"an order without items"};
    c.setup = kOrderWithoutItems;
    c.rules.decisoes = {{30, "sem itens", "I.preco = 0"}};
    c.rules.expressoes = {{30, 1, "VALORICMS", "5"}};
    c.rules.totais = {{"Produtos", "VALORPRODUTOS", "VALORTOTAL", "VALORDESCONTO"}};
    c.os = 1005;
    c.expect = {{0, "VALORICMS", "5"}, {0, "VALORPRODUTOS", "0"}};
    all.push_back(c);
  }
  {
    EngineCase c{"the order's code comes from the last item"};
    c.rules.decisoes = {{20, "ultimo", "I.numitem = 2"}, {10, "outros", "1 = 1"}};
    c.rules.expressoes = {{10, 2, "CODCALC", "10"},
                          {20, 2, "CODCALC", "20"},
                          {10, 1, "CODCALC", "10"},
                          {20, 1, "CODCALC", "20"}};
    c.os = 1002;
    c.expect = {{1, "CODCALC", "10"}, {2, "CODCALC", "20"}, {0, "CODCALC", "20"}};
    all.push_back(c);
  }
  {
    EngineCase c{"totals come before the order expressions"};
    c.rules.totais = {{"Produtos", "VALORPRODUTOS", "VALORTOTAL"},
                      {"Tudo", "VALORICMS", "VALORTOTAL", "", " ", "VALORTOTAL"}};
    c.rules.expressoes = {{0, 1, "VALORTOTAL", "O.valorprodutos + 1"}, {0, 3, "VALORTOTAL", "999"}};
    c.os = 1002;
    c.expect = {{0, "VALORPRODUTOS", "2259,5"}, {0, "VALORICMS", "4519"}, {0, "VALORTOTAL", "2260,5"}};
    all.push_back(c);
  }
  {
    EngineCase c{"a failing formula is raised"};
    c.rules.expressoes = {{0, 2, "VALORICMS", "I.naoexiste", "FormulaQuebrada"}};
    c.os = 1002;
    c.fails = true;
    all.push_back(c);
  }
  {
    EngineCase c{"a totalizer without its first item field fails"};
    c.rules.totais = {{"SemCampo", "VALORPRODUTOS", ""}};
    c.os = 1002;
    c.fails = true;
    all.push_back(c);
  }
  {
    EngineCase c{"a decision error counts false"};
    c.rules.decisoes = {{10, "quebrada", "'x' = 1"}, {20, "boa", "1 = 1"}};
    c.rules.expressoes = {{10, 2, "CODCALC", "10"}, {20, 2, "CODCALC", "20"}};
    c.os = 1002;
    c.expect = {{1, "CODCALC", "20"}, {2, "CODCALC", "20"}};
    // Once per item and once for the order.
    const std::string box =
        "H\xE1 algum erro na decis\xE3o:\r\rquebrada\r\rError in unit 'Unit1' on line 5 : Type mismatch";
    c.boxTexts = {box, box, box};
    all.push_back(c);
  }
  {
    EngineCase c{"a point outside a reference fails the decision, which counts false"};
    c.rules.decisoes = {{10, "com ponto", "I.quantidade > 0.5"}, {20, "boa", "1 = 1"}};
    c.rules.expressoes = {{10, 2, "CODCALC", "10"}, {20, 2, "CODCALC", "20"}};
    c.os = 1002;
    c.expect = {{1, "CODCALC", "20"}, {2, "CODCALC", "20"}};
    const std::string box = "H\xE1 algum erro na decis\xE3o:\r\rcom ponto\r\r" +
                            std::string(PointOutsideReference("0.5").what());
    c.boxTexts = {box, box, box};
    all.push_back(c);
  }
  {
    EngineCase c{"a quote in a value stays inside its literal"};
    c.setup = "UPDATE OS SET OBSERVACAO = 'D''\xC1vila' WHERE OS = 1002";
    c.rules.decisoes = {{10, "cliente", "'O.observacao ' = 'D''\xC1vila'"}};
    c.rules.expressoes = {{10, 2, "CODCALC", "10"}};
    c.os = 1002;
    c.expect = {{1, "CODCALC", "10"}};
    all.push_back(c);
  }
  {
    EngineCase c{"a decision that does not compile ends the calculation"};
    c.rules.decisoes = {{10, "coment\xE1rio aberto", "1 = 1 { "}};
    c.os = 1002;
    c.fails = true;
    all.push_back(c);
  }
  return all;
}

std::string valueOf(EditorCore& core, const Expect& e) {
  if (e.item == 0) return core.cdsMestre().fieldByName(e.field).asString();
  core.cdsItens().setRecNo(e.item);
  return core.cdsItens().fieldByName(e.field).asString();
}

}  // namespace

TEST(RuleEngine, EdgeCases) {
  for (const bool cache : {true, false}) {
    for (const EngineCase& c : cases()) {
      SCOPED_TRACE(c.name + (cache ? " (cache)" : " (no cache)"));
      testlib::TestDatabase db;
      if (!c.setup.empty()) db.run(c.setup);
      storeRules(db, c.rules);
      platform::ui::MessageRecorder boxes;
      OrderInEditor order(db, c.os, EngineOptions{cache});
      EditorCore& core = order.core;
      if (c.fails) {
        EXPECT_ANY_THROW(core.SimulaOS());
        continue;
      }
      core.SimulaOS();
      for (const Expect& e : c.expect) EXPECT_EQ(valueOf(core, e), e.value) << e.item << " " << e.field;
      std::vector<std::string> texts;
      for (const auto& box : boxes.boxes()) {
        texts.push_back(box.text);
        EXPECT_EQ(box.caption, "Aviso");
        EXPECT_EQ(box.icon, platform::ui::Icon::Warning);
      }
      EXPECT_EQ(texts, c.boxTexts);
    }
  }
}

TEST(RuleEngine, FailingFormulaIsLoggedWithItsText) {
  testlib::TestDatabase db;
  Rules rules = {};
  const std::string name = "Quebrada" + std::to_string(::getpid());
  rules.expressoes = {{0, 2, "VALORICMS", "I.quantidade + I.preco * ", name}};
  storeRules(db, rules);
  OrderInEditor order(db, 1002);
  EXPECT_ANY_THROW(order.core.SimulaOS());
  const std::string log = readFile(support::PastaAplicacao() + "LogErro.txt");
  const std::string entry = "\r\n\r\n Erro usando os c\xE1lculos: \r\n" + name +
                            "\r\n Na f\xF3rmula do campo: \r\nVALORICMS\r\n Resultando em: \r\n1+ 1899.9* ";
  EXPECT_NE(log.find(entry), std::string::npos);
  EXPECT_NE(log.find("Form/Objeto: frmKovrel"), std::string::npos);
}

// "Ultima Decisao" shows the unit of the last decision tried, translated; one that a point outside a
// reference failed, as written.
TEST(RuleEngine, LastDecisionUnitIsKept) {
  struct Case {
    const char* what;
    std::vector<Decision> decisoes;
    const char* condition;  // as the unit shows it
  };
  const Case cases[] = {
      {"held", {{10, "nunca", "I.numitem = 0"}, {20, "sempre", "O.os = 1002"}}, "1002= 1002 "},
      {"failed on a point", {{10, "nunca", "I.numitem = 0"}, {20, "com ponto", "O.os > 1.5"}}, "O.os > 1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testlib::TestDatabase db;
    Rules rules = {};
    rules.decisoes = c.decisoes;
    storeRules(db, rules);
    platform::ui::MessageRecorder boxes;
    OrderInEditor order(db, 1002);
    order.core.SimulaOS();
    EXPECT_EQ(order.core.engine().edUltDecisao(),
              "unit Unit1; \r\nfunction Decide(cds):variant; \r\nbegin \r\n  Result := 0; \r\n if " +
                  std::string(c.condition) +
                  " then\r\n"
                  "     Result := 1;\r\nend; \r\nend. \r\n");
  }
}

// Keeping what a text gave changes nothing that can be seen: the demo rule set on every order gives
// the same values, boxes and "Ultima Decisao" with and without it.
TEST(RuleEngine, CacheGivesTheSameResults) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  // One decision that fails to run, so that boxes take part too.
  db.run(
      "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
      "''x''')");
  auto connection = db.connect();
  for (const char* os : {"1001", "1002", "1003", "1004"}) {
    std::vector<std::string> seen[2];
    for (const bool cache : {false, true}) {
      TempFolder folder;
      platform::ui::MessageRecorder boxes;
      EditorCore core(RuleKind::Product, *connection, nullptr, folder.path(), EngineOptions{cache});
      core.ObtemRegrasBanco();
      core.AbreOS(os);
      core.SimulaOS();
      auto& out = seen[cache ? 1 : 0];
      for (auto* ds : {&core.cdsItens(), &core.cdsMestre()}) {
        for (ds->first(); !ds->eof(); ds->next())
          for (int f = 0; f < ds->fieldCount(); ++f)
            out.push_back(ds->field(f).name() + "=" + ds->field(f).asString());
      }
      for (const auto& box : boxes.boxes()) out.push_back(box.text);
      out.push_back(core.engine().edUltDecisao());
      if (cache) {
        EXPECT_GT(core.engine().counters().decisionsFromCache, 0u) << os;
      }
    }
    EXPECT_EQ(seen[0], seen[1]) << os;
  }
}

// Every editor core restores the totalizers' sort from its layout file when it is created, so a
// calculation without a window runs them in that order: here two totalizers into the same order
// field, the last one winning.
TEST(RuleEngine, TotalizersRunInTheSortOfTheirLayout) {
  testlib::TestDatabase db;
  Rules rules = {};
  rules.totais = {{"A", "VALORTOTAL", "preco"}, {"B", "VALORTOTAL", "quantidade"}};
  storeRules(db, rules);
  auto connection = db.connect();
  struct Case {
    const char* what;
    const char* layoutName;
    std::int32_t nameColor;
    std::string valorTotal;
  };
  const Case cases[] = {
      {"no layout: the rows as loaded", nullptr, 0, "5"},
      {"Nome descending", "GridColsKovrelTotais", support::colors::clMaroon, "1989,8"},
      {"Nome ascending", "GridColsKovrelTotais", support::colors::clRed, "5"},
      {"the services editor's layout is not the product editor's", "GridColsKovrelTotaisserv",
       support::colors::clMaroon, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    if (c.layoutName) {
      std::filesystem::create_directories(folder.path() + "Dados/Cols");
      platform::ui::GridColumn nome;
      nome.fieldName = "Nome";
      nome.titleFont.color = c.nameColor;
      writeFile(folder.path() + "Dados/Cols/" + c.layoutName, support::writeColumnLayout({nome}));
    }
    EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
    core.ObtemRegrasBanco();
    core.AbreOS("1002");
    core.SimulaOS();
    EXPECT_EQ(core.cdsMestre().fieldByName("VALORTOTAL").asString(), c.valorTotal);
  }
}

// A stop requested from outside while a decision runs ends the calculation: it is not a failed
// decision to be shown and counted as false.
TEST(RuleEngine, AStopRequestIsNoDecisionError) {
  testlib::TestDatabase db;
  Rules rules = {};
  rules.decisoes = {{10, "A", "1 = 1"}};
  rules.expressoes = {{10, 2, "CODCALC", "10"}};
  storeRules(db, rules);
  platform::ui::MessageRecorder boxes;
  OrderInEditor order(db, 1002);
  EditorCore& core = order.core;
  interpreter::RequestUserBreak();
  try {
    core.SimulaOS();
    ADD_FAILURE() << "the calculation went on";
  } catch (const interpreter::EScriptError& error) {
    EXPECT_EQ(error.Code, 3);
    EXPECT_EQ(error.RawMessage, "User break");
  }
  interpreter::ClearUserBreak();
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(core.engine().failedDecisions().empty());
  // Once the request is gone the same calculation runs.
  core.SimulaOS();
  EXPECT_EQ(core.cdsItens().fieldByName("CODCALC").asString(), "10");
}

// A stop that comes while the engine reports a failed decision ends the calculation at its next
// step, also when the decisions' outcomes are kept ones that run no interpreter: no further
// decision is tried or reported.
TEST(RuleEngine, AStopWhileAFailureIsReportedEndsTheCalculation) {
  // Requests the stop while it is told of the failure numbered `stopAt`.
  class StoppingPrompts : public BoxPrompts {
   public:
    explicit StoppingPrompts(int stopAt) : stopAt_(stopAt) {}
    void decisionFailed(const DecisionFailure&) override {
      if (++reports == stopAt_) interpreter::RequestUserBreak();
    }
    int reports = 0;

   private:
    int stopAt_;
  };
  testlib::TestDatabase db;
  Rules rules = {};
  rules.decisoes = {{10, "A", "'x' = 1"}, {10, "B", "'y' = 1"}, {10, "C", "'z' = 1"}};
  storeRules(db, rules);
  auto connection = db.connect();
  struct Case {
    const char* what;
    int stopAt;
  };
  // Order 1002's first item fails the three decisions by running them, its second one by their kept
  // outcomes.
  for (const Case& c : {Case{"a decision that ran", 1}, Case{"a kept outcome", 4}}) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    StoppingPrompts prompts(c.stopAt);
    EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
    core.setPrompts(prompts);
    core.ObtemRegrasBanco();
    core.AbreOS("1002");
    try {
      core.SimulaOS();
      ADD_FAILURE() << "the calculation went on";
    } catch (const interpreter::EScriptError& error) {
      EXPECT_EQ(error.RawMessage, "User break");
    }
    interpreter::ClearUserBreak();
    EXPECT_EQ(prompts.reports, c.stopAt);
  }
}

// Each calculation runs the expressions as they stand in the editor, in the order shown: after
// an edit still being typed, a row added, a sort and all rows gone; the stored ones play no part.
TEST(RuleEngine, TheExpressionsAsEditedRun) {
  testlib::TestDatabase db;
  Rules rules = {};
  rules.decisoes = {{10, "A", "1 = 1"}};
  rules.expressoes = {{10, 2, "VALORICMS", "1"}};
  storeRules(db, rules);
  OrderInEditor order(db, 1002);
  EditorCore& core = order.core;
  auto& edited = core.regras().cdsFormItens();
  auto valor = [&](const char* field) {
    core.cdsItens().setRecNo(1);
    return core.cdsItens().fieldByName(field).asString();
  };
  core.SimulaOS();
  EXPECT_EQ(valor("VALORICMS"), "1");

  edited.first();
  edited.edit();
  edited.fieldByName("Formula").setString("2");  // not posted
  core.SimulaOS();
  EXPECT_EQ(valor("VALORICMS"), "2");

  // A later expression reads what an earlier one wrote: the order shown decides.
  appendRows(edited, {{"10", "Total", "2", "VALORTOTAL", "I.VALORICMS + 5", "2"}});
  core.SimulaOS();
  EXPECT_EQ(valor("VALORTOTAL"), "7");
  edited.addIndexDef({"porCampo", "Campo", true});
  edited.setIndexName("porCampo");  // VALORTOTAL first, then VALORICMS
  edited.first();
  for (const char* formula : {"I.VALORICMS + 100", "3"}) {
    edited.edit();
    edited.fieldByName("Formula").setString(formula);
    edited.post();
    edited.next();
  }
  core.SimulaOS();
  EXPECT_EQ(valor("VALORTOTAL"), "102");  // from the VALORICMS of the calculation before
  EXPECT_EQ(valor("VALORICMS"), "3");

  edited.emptyDataSet();
  core.SimulaOS();
  EXPECT_EQ(core.regras().cdsSimuFormItens().recordCount(), 0);
  // The stored expressions are as they were.
  EXPECT_EQ(serverRows(*order.connection, "select formula from EXPRESOES"), (Rows{{"1"}}));
}

// The demo rules have two decisions each for codes 10, 20 and 50: every item is told the one that
// held for it, not the first with its code.
TEST(RuleEngine, EachItemKnowsTheDecisionThatHeld) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  OrderInEditor order(db, 1001);
  EditorCore& core = order.core;
  auto& items = core.cdsItens();
  items.setRecNo(1);
  EXPECT_EQ(core.engine().decisionHeldFor(items), nullptr);  // not calculated yet
  core.SimulaOS();
  std::vector<std::string> held;
  for (items.first(); !items.eof(); items.next()) {
    const HeldDecision* decision = core.engine().decisionHeldFor(items);
    ASSERT_NE(decision, nullptr);
    held.push_back(items.fieldByName("CODCALC").asString() + " " + decision->descricao);
  }
  EXPECT_EQ(held.at(0), "10 Venda interna - CFOP 5102 - mesma UF") << testing::PrintToString(held);
  // The order opened again holds other rows: nothing is known of them.
  core.AbreOS("1001");
  items.setRecNo(1);
  EXPECT_EQ(core.engine().decisionHeldFor(items), nullptr);
}
