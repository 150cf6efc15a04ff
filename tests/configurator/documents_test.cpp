// Opening documents with the rule set's selects and writing them back with its update texts.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "configurator/rules/run_log.h"
#include "configurator/rules/unattended_prompts.h"
#include "tests/testlib/order_in_editor.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

std::string scalar(platform::db::Connection& connection, const std::string& sql) {
  auto query = connection.openQuery(sql);
  return query->eof() ? std::string("<none>") : query->field(0).asString();
}

// The lines of a run log without their time stamps.
std::vector<std::string> linesOf(const RunLog& log) {
  // Digits grouped 2, 2, 4, 2, 2, 2 and joined by underscores, then a dash; a line without it
  // fails the expectation, and the empty match has length 0, so the whole line is kept.
  const std::regex stamp(R"(^\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d-)");
  std::vector<std::string> lines;
  for (const std::string& line : log.lines()) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(line, m, stamp)) << line;
    lines.push_back(line.substr(m.length(0)));
  }
  return lines;
}

// One call of AtualizaOS: the master and item update texts stored as rules, the order number, and
// what the log and the tables must show afterwards.
struct UpdateCase {
  std::string name;
  std::string upMestre;
  std::string upItem;
  int os;
  std::vector<std::string> log;                         // lines without time stamps
  std::vector<std::pair<std::string, std::string>> db;  // query, value after the update
  // True when the server refuses a statement: AtualizaOS must throw StatementRejected, and the log
  // it carries is the one compared.
  bool rejected = false;
  std::string setup = "";
};

// From the expected logs, :CDOS becomes the order's internal code (codos 2 for order 1002) and
// :NUMITEM each item's number, one statement per item.
const char* kItem = "update ositenspro set codcalc = :NUMITEM where codos = :CDOS and numitem = :NUMITEM";

}  // namespace

TEST(Documents, UpdateTexts) {
  // Traced from the cases: 25.5 is sent with a point though read back as 25,5, quotes are doubled,
  // a comma in a text becomes a point, a null is empty, an empty list drops every line break, a
  // blank statement is logged instead of sent, and a placeholder on the marker's line stays raw
  // for the server to refuse.
  const std::vector<UpdateCase> cases = {
      {"no list: only the fixed placeholders",
       "update os set observacao = ':VALORFRETE' where os = :COD",
       kItem,
       1002,
       {"update os set observacao = ':VALORFRETE' where os = 1002",
        "update ositenspro set codcalc = 1 where codos = 2 and numitem = 1",
        "update ositenspro set codcalc = 2 where codos = 2 and numitem = 2"},
       {{"select observacao from os where os = 1002", ":VALORFRETE"},
        {"select codcalc from ositenspro where codos = 2 and numitem = 2", "2"}}},
      {"comma values, null values and quotes; an order without items",
       "update os set valordesconto = :VALORFRETE , observacao = ':OBSERVACAO|:CODCALC|' where os = :COD\r\n"
       "/*<LISTA>*/\r\n:VALORFRETE\r\n:OBSERVACAO\r\n:CODCALC\r\n/*</LISTA>*/",
       kItem,
       1005,
       {"update os set valordesconto = 25.5 , observacao = 'D''\xC1vila. 2||' where os = 1005\r\n"},
       {{"select valordesconto from os where os = 1005", "25,5"},
        {"select observacao from os where os = 1005", "D'\xC1vila. 2||"}},
       false,
       "INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA, VALORFRETE, OBSERVACAO) "
       "VALUES (5, 1005, 2, 1, 1, 25.5, 'D''\xC1vila, 2')"},
      {"an empty list removes every line break",
       "update os set observacao = 'a' \r\nwhere os = :COD /*<LISTA>*/\r\n/*</LISTA>*/",
       "",
       1005,
       {"update os set observacao = 'a' where os = 1005 "},
       {{"select observacao from os where os = 1005", "a"}},
       false,
       "INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA) VALUES (5, 1005, 2, 1, 1)"},
      {"a statement empty or blank once filled is not sent, and the run goes on",
       ":OBSERVACAO\r\n/*<LISTA>*/\r\n:OBSERVACAO\r\n/*</LISTA>*/",
       " \t\r\n",
       1002,
       {kEmptyStatementMessage, kEmptyStatementMessage, kEmptyStatementMessage},
       {{"select observacao from os where os = 1002", ""}}},
      {"a placeholder on the marker's line is not one",
       "update os set valordesconto = :VALORFRETE where os = :COD /*<LISTA>*/:VALORFRETE\r\n/*</LISTA>*/",
       kItem,
       1001,
       {"update os set valordesconto = :VALORFRETE where os = 1001 ", "ERRO do servidor: *"},
       {},
       true},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    testlib::TestDatabase db;
    if (!c.setup.empty()) db.run(c.setup);
    Rules rules;
    rules.upMestre = c.upMestre;
    rules.upItem = c.upItem;
    storeRules(db, rules);
    OrderInEditor order(db, c.os);
    std::vector<std::string> log;
    try {
      log = linesOf(order.core.AtualizaOS(std::to_string(c.os)));
      EXPECT_FALSE(c.rejected);
    } catch (const StatementRejected& rejected) {
      EXPECT_TRUE(c.rejected);
      log = linesOf(rejected.log());
    }
    // Read on the order's own connection, the one the updates ran on.
    for (const auto& [sql, value] : c.db) EXPECT_EQ(scalar(*order.connection, sql), value) << sql;
    // The core leaves the file to its caller, who knows when the transaction ends.
    EXPECT_TRUE(filesIn(order.folder.path() + "regrasNF/LogNF").empty());
    ASSERT_EQ(log.size(), c.log.size());
    for (std::size_t n = 0; n < c.log.size(); ++n) {
      // An expected line ending in '*' is compared only up to the star, for server errors whose
      // text after the prefix is not fixed.
      if (c.log[n].back() == '*')
        EXPECT_EQ(log[n].substr(0, c.log[n].size() - 1), c.log[n].substr(0, c.log[n].size() - 1));
      else
        EXPECT_EQ(log[n], c.log[n]);
    }
  }
}

// Each select has its own placeholder, replaced wherever it occurs, even inside a quoted literal
// or a longer word: :cod turns 'x:codOs' into x7Os, and :codOs turns 'y:codOsz' into y7z.
TEST(Documents, ExpeditionReplacesCodTextually) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  auto connection = db.connect();
  connection->execute(
      "UPDATE NFREGRAS SET SQLMESTRE = 'select e.*, ''x:codOs'' as marca from expedicao e where e.codexp = "
      ":cod', "
      "SQLITENS = 'select i.*, ''y:codOsz'' as marca from expitens i where i.codexp = :codOs order by "
      "numitem', "
      "SQLUPMESTRE = 'update expedicao set valorfrete = :VALORFRETE where codexp = "
      ":COD/*<LISTA>*/\r\n:VALORFRETE\r\n/*</LISTA>*/', "
      "SQLUPITENS = 'update expitens set codcalc = :NUMITEM where codexp = :CDOS and numitem = :NUMITEM' "
      "WHERE CODREGRA = 2");
  TempFolder folder;
  EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
  core.ObtemRegrasBanco();
  core.AbreExpedicao("7");
  EXPECT_EQ(core.cdsEXP().fieldByName("marca").asString(), "x7Os");
  EXPECT_EQ(core.cdsEXPIten().fieldByName("marca").asString(), "y7z");
  EXPECT_EQ(core.cdsEXPIten().recordCount(), 2);
  // Here :COD and :CDOS both become the expedition code 7, and :VALORFRETE, being listed, its
  // freight 12.
  const RunLog log = core.AtualizaExpedicao("7");
  EXPECT_EQ(scalar(*connection, "select codcalc from expitens where codexp = 7 and numitem = 2"), "2");
  EXPECT_EQ(linesOf(log),
            (std::vector<std::string>{"update expedicao set valorfrete = 12 where codexp = 7",
                                      "update expitens set codcalc = 1 where codexp = 7 and numitem = 1",
                                      "update expitens set codcalc = 2 where codexp = 7 and numitem = 2"}));
}

// A master select lacking the :cod placeholder is refused when the order is opened, naming the
// parameter, and the master dataset stays closed.
TEST(Documents, SelectsNeedTheirParameters) {
  testlib::TestDatabase db;
  Rules rules;
  rules.mestre = "select * from os where os = 1001";
  storeRules(db, rules);
  auto connection = db.connect();
  TempFolder folder;
  EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
  core.ObtemRegrasBanco();
  try {
    core.AbreOS("1001");
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Parameter 'cod' not found");
  }
  EXPECT_FALSE(core.cdsMestre().active());
}

TEST(Documents, UnattendedUpdateNotesFailedDecisionsBesideTheirStatements) {
  testlib::TestDatabase db;
  Rules rules;
  // Fails for the second item only, so also for the order, whose decisions read the last item.
  rules.decisoes = {{7, "quebra no produto 6", "10 div (I.codpro - 6) = 1"}, {5, "sempre", "1 = 1"}};
  rules.upMestre = "update os set codcalc = codcalc where os = :COD";
  storeRules(db, rules);
  auto connection = db.connect();
  TempFolder folder;
  for (const bool attended : {false, true}) {
    SCOPED_TRACE(attended ? "attended" : "unattended");
    EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
    UnattendedPrompts unattended;
    platform::ui::MessageRecorder boxes;
    // Only the unattended core gets UnattendedPrompts; the attended one shows its two failures in
    // boxes, and its log holds just the three statements.
    if (!attended) core.setPrompts(unattended);
    core.ObtemRegrasBanco();
    core.AbreOS("1002");
    // The decisions run in SimulaOS; the unattended update's log then notes each failure just
    // before its statement, the master's and item 2's, giving five lines.
    core.SimulaOS();
    const std::vector<std::string> log = linesOf(core.AtualizaOS("1002"));
    const std::string item1 = "update ositenspro set codcalc = codcalc where codos = 2 and numitem = 1";
    const std::string item2 = "update ositenspro set codcalc = codcalc where codos = 2 and numitem = 2";
    const std::string master = "update os set codcalc = codcalc where os = 1002";
    if (attended) {
      EXPECT_EQ(log, (std::vector<std::string>{master, item1, item2}));
      EXPECT_EQ(boxes.boxes().size(), 2u);
      continue;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(unattended.failedDecisions(), 2);
    ASSERT_EQ(log.size(), 5u);
    // Compared only up to the engine's message; the note must also stay on one log line, with no
    // carriage return.
    const std::string note =
        "AVISO: H\xE1 algum erro na decis\xE3o: - quebra no produto 6 - Division by zero";
    EXPECT_EQ(log[0].substr(0, note.size()), note);
    EXPECT_EQ(log[0].find('\r'), std::string::npos);
    EXPECT_EQ(log[1], master);
    EXPECT_EQ(log[2], item1);
    EXPECT_EQ(log[3], log[0]);
    EXPECT_EQ(log[4], item2);
  }
}
