// Opening documents with the rule set's selects and writing them back with its update texts.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "configurator/rules/run_log.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

std::string scalar(platform::db::Connection& connection, const std::string& sql) {
  auto query = connection.openQuery(sql);
  return query->eof() ? std::string("<none>") : query->field(0).asString();
}

// The run logs written into a program folder, each as its lines without the time stamps.
std::vector<std::vector<std::string>> runLogs(const std::string& folder) {
  std::vector<std::vector<std::string>> logs;
  const std::regex name(R"(Log_RegrasNF_\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d(_\d+)?\.log)");
  const std::regex stamp(R"(\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d-)");
  for (const std::string& file : filesIn(folder + "regrasNF/LogNF")) {
    EXPECT_TRUE(std::regex_match(file, name)) << file;
    const std::string text = readFile(folder + "regrasNF/LogNF/" + file);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      // Each line starts with a time stamp; a statement may hold line breaks of its own.
      const std::size_t next = text.find("\r\n", start);
      EXPECT_NE(next, std::string::npos);
      std::string line = text.substr(start, next - start);
      std::smatch m;
      if (std::regex_search(line, m, stamp) && m.position(0) == 0) {
        lines.push_back(line.substr(m.length(0)));
      } else {
        EXPECT_FALSE(lines.empty()) << line;
        if (!lines.empty()) lines.back() += "\r\n" + line;
      }
      start = next + 2;
    }
    logs.push_back(lines);
  }
  return logs;
}

struct UpdateCase {
  std::string name;
  std::string upMestre;
  std::string upItem;
  int os;
  std::vector<std::string> log;                         // lines without time stamps
  std::vector<std::pair<std::string, std::string>> db;  // query, value after the update
  bool rejected = false;
  std::string setup = "";
};

const char* kItem = "update ositenspro set codcalc = :NUMITEM where codos = :CDOS and numitem = :NUMITEM";

}  // namespace

TEST(Documents, UpdateTexts) {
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
    auto connection = db.connect();
    TempFolder folder;
    EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
    core.ObtemRegrasBanco();
    core.AbreOS(std::to_string(c.os));
    if (c.rejected) {
      EXPECT_THROW(core.AtualizaOS(std::to_string(c.os)), StatementRejected);
    } else {
      core.AtualizaOS(std::to_string(c.os));
    }
    for (const auto& [sql, value] : c.db) EXPECT_EQ(scalar(*connection, sql), value) << sql;
    const auto logs = runLogs(folder.path());
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(logs[0].size(), c.log.size());
    for (std::size_t n = 0; n < c.log.size(); ++n) {
      if (c.log[n].back() == '*')
        EXPECT_EQ(logs[0][n].substr(0, c.log[n].size() - 1), c.log[n].substr(0, c.log[n].size() - 1));
      else
        EXPECT_EQ(logs[0][n], c.log[n]);
    }
  }
}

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
  core.AtualizaExpedicao("7");
  EXPECT_EQ(scalar(*connection, "select codcalc from expitens where codexp = 7 and numitem = 2"), "2");
  const auto logs = runLogs(folder.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0],
            (std::vector<std::string>{"update expedicao set valorfrete = 12 where codexp = 7",
                                      "update expitens set codcalc = 1 where codexp = 7 and numitem = 1",
                                      "update expitens set codcalc = 2 where codexp = 7 and numitem = 2"}));
}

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

TEST(Documents, LogSwitchedOffAndSecondLogOfTheSameSecond) {
  testlib::TestDatabase db;
  storeRules(db, Rules{});
  auto connection = db.connect();
  TempFolder folder;
  EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
  core.ObtemRegrasBanco();
  core.AbreOS("1002");
  writeFile(folder.path() + "dezabLog.par", "");
  EXPECT_EQ(core.AtualizaOS("1002"), "");
  EXPECT_EQ(scalar(*connection, "select observacao from os where os = 1002"), "ok");
  EXPECT_TRUE(filesIn(folder.path() + "regrasNF/LogNF").empty());

  std::remove((folder.path() + "dezabLog.par").c_str());
  const std::string first = core.AtualizaOS("1002");
  const std::string second = core.AtualizaOS("1002");
  EXPECT_NE(first, second);
  EXPECT_EQ(filesIn(folder.path() + "regrasNF/LogNF").size(), 2u);
  EXPECT_EQ(runLogs(folder.path())[0].size(), 3u);
}

TEST(Documents, NoRuleFolderNoRunLog) {
  testlib::TestDatabase db;
  storeRules(db, Rules{});
  auto connection = db.connect();
  TempFolder folder;
  EditorCore core(RuleKind::Product, *connection, nullptr, folder.path());
  core.ObtemRegrasBanco();
  core.AbreOS("1002");
  std::filesystem::remove_all(folder.path() + "regrasNF");
  EXPECT_EQ(core.AtualizaOS("1002"), "");
  EXPECT_EQ(scalar(*connection, "select observacao from os where os = 1002"), "ok");
}
