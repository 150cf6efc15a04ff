// kestrum run as a process on an embedded Firebird database, as a host starts it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;

namespace {

class KestrumProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    writeSettings(folder.path(), db.path());
  }

  ProcessResult run(const std::vector<std::string>& arguments) {
    return runKestrum(folder.path(), arguments);
  }

  // One value read after the run (the child has let the database go by then).
  std::string value(const std::string& sql) {
    auto connection = db.connect();
    auto query = connection->openQuery(sql);
    return query->eof() ? std::string("<none>") : query->field(0).asString();
  }

  std::vector<std::string> runLogs() { return filesIn(folder.path() + "regrasNF/LogNF"); }
  std::string runLog(std::size_t n) { return readFile(folder.path() + "regrasNF/LogNF/" + runLogs().at(n)); }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testlib::TestDatabase db;
  TempFolder folder;
};

}  // namespace

TEST_F(KestrumProcess, OrderWithServiceItemsGetsTwoPassesAndTwoRunLogs) {
  const ProcessResult r = run({"<OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Product pass: item 1 is an internal sale (code 10), item 2 carries ICMS-ST (code 20).
  EXPECT_EQ(value("select codcalc from ositenspro where codos = 1 and numitem = 1"), "10");
  EXPECT_EQ(value("select valoricms from ositenspro where codos = 1 and numitem = 1"), "1260");
  EXPECT_EQ(value("select codcalc from ositenspro where codos = 1 and numitem = 2"), "20");
  EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
  EXPECT_EQ(
      value(
          "select valoricms + valoripi - (select sum(valoricms + valoripi) from ositenspro where codos = 1) "
          "from os where os = 1001"),
      "0");
  EXPECT_EQ(
      value(
          "select valortotal - valorprodutos - valoricmsst - valoripi - valorfrete from os where os = 1001"),
      "0");
  // Services pass: ISS per service item, totals into the order.
  EXPECT_EQ(value("select valorservicos from os where os = 1001"), "329,8");
  EXPECT_EQ(value("select valoriss from os where os = 1001"), "11,096");
  EXPECT_EQ(value("select codcalc from ositensser where codos = 1 and numitem = 2"), "1");

  const auto logs = runLogs();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(count(runLog(0), "-update os set"), 1);
  EXPECT_EQ(count(runLog(0), "-update ositenspro set"), 4);
  EXPECT_EQ(count(runLog(1), "-update os set"), 1);
  EXPECT_EQ(count(runLog(1), "-update ositensser set"), 2);
}

TEST_F(KestrumProcess, UnknownOrderExecutesNothing) {
  const ProcessResult r = run({"<OS>999</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(runLogs().empty());
  EXPECT_EQ(value("select count(*) from os where valortotal is not null or codcalc is not null"), "0");
}

TEST_F(KestrumProcess, Expedition) {
  const ProcessResult r = run({"<EXP>7</EXP>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select valortotal from expitens where codexp = 7 and numitem = 2"), "80");
  EXPECT_EQ(value("select valorprodutos from expedicao where codexp = 7"), "3580");
  EXPECT_EQ(value("select count(*) from os where valortotal is not null"), "0");
  ASSERT_EQ(runLogs().size(), 1u);
  EXPECT_NE(runLog(0).find("update expitens"), std::string::npos);
}

TEST_F(KestrumProcess, BothTagsRunInTheOrderOfTheTable) {
  // The expedition's update reads the order's total: it sees the order's run only if that ran first.
  {
    auto connection = db.connect();
    connection->execute(
        "UPDATE NFREGRAS SET SQLUPMESTRE = 'update expedicao set valorfrete = (select coalesce(valortotal, "
        "-1) "
        "from os where os.codos = expedicao.codos) where codexp = :COD' WHERE CODREGRA = 2");
  }
  const ProcessResult r = run({"<EXP>7</EXP><OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select e.valorfrete - o.valortotal from expedicao e join os o on o.codos = e.codos"), "0");
  EXPECT_EQ(runLogs().size(), 3u);
}

TEST_F(KestrumProcess, TagsNeedTheirOpeningText) {
  // "1231001</OS>" reads as 1001 between the tags, but holds no "<OS>".
  const ProcessResult r = run({"1231001</OS><EXP>7</EXP>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select count(*) from os where valortotal is not null"), "0");
  EXPECT_EQ(value("select valorprodutos from expedicao where codexp = 7"), "3580");
}

TEST_F(KestrumProcess, LowerCaseTagsAreNoTags) {
  const ProcessResult r = run({"<os>1001</os>"});
  EXPECT_NE(r.exitCode, 0);
  // The usage reaches the terminal in its own encoding: "número" in UTF-8.
  EXPECT_NE(r.err.find("uso: kestrum \"<OS>n\xC3\xBAmero</OS>\""), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from os where valortotal is not null"), "0");
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "regrasNF"));
}

TEST_F(KestrumProcess, HexadecimalTagValueNamesTheOrder) {
  // The strict string-to-integer conversion takes "$" and hexadecimal digits: $3E9 is 1001.
  const ProcessResult r = run({"<OS>$3E9</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
  EXPECT_EQ(runLogs().size(), 2u);
}

TEST_F(KestrumProcess, NonIntegerTagValueEndsTheTagWork) {
  const ProcessResult r = run({"<OS>1001 </OS><EXP>7</EXP>"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("'1001 ' is not a valid integer value"), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from os where valortotal is not null"), "0");
  EXPECT_EQ(value("select count(*) from expedicao where valorprodutos is not null"), "0");
  EXPECT_TRUE(runLogs().empty());
}

TEST_F(KestrumProcess, RejectedStatementRollsEverythingBack) {
  {
    auto connection = db.connect();
    connection->execute(
        "UPDATE NFREGRASSERV SET SQLUPMESTRE = 'update os set naoexiste = 1 where os = :COD'");
  }
  const ProcessResult r = run({"<OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("NAOEXISTE"), std::string::npos) << r.err;
  // The product pass had run its statements: they are undone with the rest.
  EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"), "0");
  EXPECT_EQ(value("select count(*) from ositenspro where codcalc is not null and codcalc <> 12"), "0");
  EXPECT_EQ(value("select count(*) from ositensser where codcalc is not null"), "0");

  const auto logs = runLogs();
  ASSERT_EQ(logs.size(), 2u);
  const std::string rollback = "-ROLLBACK: nenhuma altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";
  const std::string product = runLog(0), services = runLog(1);
  EXPECT_NE(product.rfind(rollback), std::string::npos);
  EXPECT_GT(product.rfind(rollback), product.rfind("update ositenspro"));
  const auto statement = services.find("-update os set naoexiste = 1 where os = 1001\r\n");
  const auto error = services.find("-ERRO do servidor: ");
  const auto undone = services.find(rollback);
  ASSERT_NE(statement, std::string::npos) << services;
  ASSERT_NE(error, std::string::npos) << services;
  ASSERT_NE(undone, std::string::npos) << services;
  EXPECT_LT(statement, error);
  EXPECT_LT(error, undone);
  EXPECT_EQ(count(services, "-update "), 1);

  const std::string errorLog = readFile(folder.path() + "LogErro.txt");
  EXPECT_NE(
      errorLog.find(" Erro executando a instru\xE7\xE3o: \r\nupdate os set naoexiste = 1 where os = 1001"),
      std::string::npos)
      << errorLog;
  EXPECT_NE(errorLog.find("Form/Objeto: frmKovrelServ"), std::string::npos);
}

TEST_F(KestrumProcess, MissingSettingsFile) {
  std::remove((folder.path() + "tarmelinconf.ini").c_str());
  const ProcessResult r = run({"<OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Invalid file format"), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from os where valortotal is not null"), "0");
}

TEST_F(KestrumProcess, DecisionErrorGoesToStderrAndTheRunGoesOn) {
  {
    auto connection = db.connect();
    // Tried first for every item: it fails to run and counts as false.
    connection->execute(
        "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
        "''x''')");
  }
  const ProcessResult r = run({"<OS>1002</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("[Aviso] H\xC3\xA1 algum erro na decis\xC3\xA3o:\r\rquebrada\r\r"), std::string::npos)
      << r.err;
  EXPECT_EQ(value("select count(*) from ositenspro where codos = 2 and codcalc in (40, 50)"), "2");
  EXPECT_EQ(runLogs().size(), 1u);
}

TEST_F(KestrumProcess, RuleTextsCallOnlyTheLibrariesTheSettingsAllow) {
  Rules rules;
  rules.expressoes = {{0, 2, "VALORICMS",
                       "Conta; end; function Conta: integer; external 'testlib' name 'next_count'; "
                       "function Resto: Currency; begin result := 0; "}};
  rules.upItem =
      "update ositenspro set valoricms = :VALORICMS where codos = :CDOS and numitem = :NUMITEM "
      "/*<LISTA>*/\r\n:VALORICMS\r\n/*</LISTA>*/";
  storeRules(db, rules);
  const std::string settings = readFile(folder.path() + "tarmelinconf.ini");
  unsetenv("KESTRUM_FFI_COUNT");

  // Not in the settings: never loaded, the formula fails and nothing is written.
  ProcessResult r = run({"<OS>1002</OS>"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Error loading library 'testlib'"), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from ositenspro where codos = 2 and valoricms is not null"), "0");

  // Allowed by its absolute path: called for each item.
  writeFile(folder.path() + "tarmelinconf.ini",
            settings + "[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) + "\r\n");
  r = run({"<OS>1002</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select valoricms from ositenspro where codos = 2 and numitem = 1"), "1");
  EXPECT_EQ(value("select valoricms from ositenspro where codos = 2 and numitem = 2"), "2");

  // A path that would be searched for stops the start.
  writeFile(folder.path() + "tarmelinconf.ini", settings + "[bibliotecas]\r\ntestlib=libtest.so\r\n");
  r = run({"<OS>1002</OS>"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("[bibliotecas] testlib"), std::string::npos) << r.err;
}
