// kestrum run as a process on an embedded Firebird database, as a host starts it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/encoding.h"
#include "tests/testlib/dataset_rows.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/large_order.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/x_display.h"

using namespace testlib;
using platform::text::ToUtf8;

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
  // The same on the display named (a value for DISPLAY).
  ProcessResult runOn(const std::string& display, const std::vector<std::string>& arguments) {
    auto child = startKestrum(folder.path(), arguments, {}, display);
    return outputOf(folder.path(), child->waitFor(std::chrono::minutes(5)).value_or(-1));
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
  EXPECT_EQ(r.exitCode, 5) << r.err;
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

// Without a tag (none at all, or tags in lower case) kestrum is the rule editor; with no screen, or
// one that cannot be reached, it says so in one line, in the terminal's own encoding, and does
// nothing else.
TEST_F(KestrumProcess, WithoutATagAndWithoutAScreenTheEditorsSaySo) {
  for (const std::string display : {"", "127.0.0.1:77"}) {
    for (const auto& arguments : {std::vector<std::string>{"<os>1001</os>"}, std::vector<std::string>{}}) {
      SCOPED_TRACE("DISPLAY=" + display);
      const ProcessResult r = runOn(display, arguments);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.err,
                "kestrum: nenhuma tela dispon\xC3\xADvel para os editores de regras (DISPLAY ausente ou "
                "inacess\xC3\xADvel)\n");
      EXPECT_EQ(value("select count(*) from os where valortotal is not null"), "0");
      EXPECT_FALSE(std::filesystem::exists(folder.path() + "regrasNF"));
    }
  }
}

// On a screen the editors run until they are closed; SIGTERM ends them as it ends any program with
// windows (the database connection let go: the next run goes through).
TEST_F(KestrumProcess, TheEditorsEndAtATerminationSignal) {
  XvfbDisplay display;
  auto child = startKestrum(folder.path(), {}, {}, display.name());
  ASSERT_TRUE(display.waitForWindow("Gerador de regras para a NotaFiscal", std::chrono::seconds(120)));
  child->sendSignal(SIGTERM);
  const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  EXPECT_EQ(outputOf(folder.path(), *status).exitCode, 1);
  EXPECT_EQ(run({"<OS>1001</OS>"}).exitCode, 0);
}

// A person at the product editor, through the X server: loads the rules, makes a totalizer with
// Insert and typing, deletes another with Ctrl+Delete and Yes, stores, and closes the window. The
// points are those of the window as the project's machines draw it.
TEST_F(KestrumProcess, ATotalizerIsMadeAndAnotherDeletedFromTheKeyboard) {
  const std::string title = "Gerador de regras para a NotaFiscal";
  XvfbDisplay display;
  auto kestrum = startKestrum(folder.path(), {}, {}, display.name());
  ASSERT_TRUE(display.waitForWindow(title, std::chrono::seconds(120)));
  ASSERT_TRUE(display.click(title, 300, 14));  // "Obtém Regras no banco de dados"
  ASSERT_TRUE(display.click(title, 295, 41));  // the tab "Totalizadores"
  ASSERT_TRUE(display.click(title, 40, 102));  // the Cod of the second totalizer, "BaseICMS"
  display.keys({"Insert"});
  for (const char* text : {"7", "Frete", "VALORFRETE", "VALORFRETE"}) {
    display.type(text);
    display.keys({"Tab"});
  }
  display.keys({"Down", "Down", "ctrl+Delete"});  // the new row posted, then "ICMS" asked for
  ASSERT_TRUE(display.waitForWindow("Confirmação", std::chrono::seconds(30))) << "no question";
  display.keys({"alt+s"});  // "Sim"
  // The box's button clicks a moment after its key: until it is gone, a click elsewhere is lost.
  ASSERT_TRUE(display.waitUntilClosed("Confirmação", std::chrono::seconds(30)));
  ASSERT_TRUE(display.click(title, 60, 14));  // "Grava Regras no banco de dados"
  std::vector<std::string> shown = display.shownTitles();
  EXPECT_EQ(shown, std::vector<std::string>{title}) << "a box nobody expected";

  std::optional<int> status;
  for (int close = 0; close < 30 && !status; ++close) {
    if (!display.closeWindow(title, std::chrono::seconds(1))) break;
    status = kestrum->waitFor(std::chrono::seconds(2));
  }
  if (!status) status = kestrum->waitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "still running";
  const ProcessResult r = outputOf(folder.path(), *status);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto connection = db.connect();
  EXPECT_EQ(serverRows(*connection, "select cod, nome, campoos, campoitem1 from NFTOTALIZA order by cod"),
            (Rows{{"1", "Produtos", "VALORPRODUTOS", "VALORTOTAL"},
                  {"2", "BaseICMS", "BASEICMS", "BASEICMS"},
                  {"4", "BaseST", "BASEICMSST", "BASEICMSST"},
                  {"5", "ICMSST", "VALORICMSST", "VALORICMSST"},
                  {"6", "IPI", "VALORIPI", "VALORIPI"},
                  {"7", "Frete", "VALORFRETE", "VALORFRETE"}}));
}

// A viewer tag on a screen: the batch tag of the same argument runs first, then the viewer shows
// and the program waits for it; once it is closed, as a window manager's close button closes it,
// the program ends, successfully. A termination signal closes it and the program ends as a stopped run.
TEST_F(KestrumProcess, ViewerTagShowsTheViewerUntilItIsClosed) {
  loadViewerOrders(db);
  const std::string title = "Ver regra utilizada";
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "closed by SIGTERM" : "closed by its close button");
    XvfbDisplay display;
    auto kestrum =
        startKestrum(folder.path(), {"<VOS>1011</VOS><OS>1001</OS>", "<VNUM>8</VNUM>"}, {}, display.name());
    ASSERT_TRUE(display.waitForWindow(title, std::chrono::seconds(120)));
    // Shown, and waiting for the person.
    EXPECT_FALSE(kestrum->waitFor(std::chrono::milliseconds(300)).has_value());
    std::optional<int> status;
    if (bySignal) {
      kestrum->sendSignal(SIGTERM);
      status = kestrum->waitFor(std::chrono::seconds(60));
    } else {
      // Qt can hold back a close that arrives while it flushes a window until the next event from
      // the display comes; a person would click again, and so does the test.
      for (int click = 0; click < 30 && !status; ++click) {
        if (!display.closeWindow(title, std::chrono::seconds(1))) break;
        status = kestrum->waitFor(std::chrono::seconds(2));
      }
      if (!status) status = kestrum->waitFor(std::chrono::seconds(10));
    }
    std::string shown;
    for (const std::string& t : display.shownTitles()) shown += " \"" + t + "\"";
    ASSERT_TRUE(status.has_value()) << "still running; windows shown:" << shown;
    const ProcessResult r = outputOf(folder.path(), *status);
    if (bySignal) {
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find("User break"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      // Nothing but the program's own messages reaches stderr, which the host reads.
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
  }
}

// Without a screen (or with one that cannot be reached) a viewer tag says so in one line and the
// program fails, after the batch tags of the same argument have run, whose values stay written (a
// line names them); nothing waits for a window nobody sees.
TEST_F(KestrumProcess, ViewerTagWithoutAScreenSaysSoAfterTheBatchTags) {
  for (const auto& [viewer, display] : {std::pair<std::string, std::string>{"<VOS>1001</VOS>", ""},
                                        {"<VEXP>7</VEXP>", ""},
                                        {"<VOS>1001</VOS>", "127.0.0.1:77"}}) {
    SCOPED_TRACE(viewer + " DISPLAY=" + display);
    const ProcessResult r = runOn(display, {viewer + "<OS>1001</OS>", "<VNUM>1</VNUM>"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "kestrum: valores gravados e mantidos antes da falha: <OS>1001</OS>\n"
              "kestrum: nenhuma tela dispon\xC3\xADvel para o visualizador de regras (DISPLAY ausente ou "
              "inacess\xC3\xADvel)\n");
    EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
  }
}

TEST_F(KestrumProcess, HexadecimalTagValueNamesTheOrder) {
  // The strict string-to-integer conversion takes "$" and hexadecimal digits: $3E9 is 1001.
  const ProcessResult r = run({"<OS>$3E9</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
  EXPECT_EQ(runLogs().size(), 2u);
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

// A formula or a field name stored longer than the rule editors' field is never run cut: the run
// ends before it calculates anything, in one line naming the row and the length. A name that only
// labels its row changes no value: the run goes through with it.
TEST_F(KestrumProcess, ATextLongerThanItsFieldIsNeverRunCut) {
  // Its first 5,000 characters read 0; whole, it gives 3.
  const std::string formula = "0" + std::string(5023, ' ') + "+ 3";
  ASSERT_EQ(formula.size(), 5027u);
  struct Case {
    std::string sql;
    int exitCode;
    std::string line;  // on stderr
  };
  const Case cases[] = {
      {"UPDATE EXPRESOES SET FORMULA = " + quoted(formula) + " WHERE CODCALC = 10 AND CAMPO = 'VALORICMSST'",
       1,
       "[Erro] Texto das regras gravadas maior que o campo, que seria calculado cortado: EXPRESOES (CODCALC "
       "10, ORDEM 10, NOME 'Normal'): FORMULA tem 5027 caracteres; o campo comporta 5000; nada foi "
       "calculado\n"},
      // In the services pass, after the product pass: what that pass did is undone.
      {"UPDATE NFTOTALIZASERV SET CAMPOITEM1 = 'VALORTOTAL' || '" + std::string(15, ' ') + "X' WHERE COD = 2",
       1,
       "NFTOTALIZASERV (COD 2, NOME 'ISS'): CAMPOITEM1 tem 26 caracteres; o campo comporta 20; nada foi "
       "calculado\n"},
      {"UPDATE EXPRESOES SET NOME = 'Normal, para vendas dentro do estado' WHERE CODCALC = 10", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql.substr(0, 60));
    testlib::TestDatabase host;
    loadDemoRules(host);
    host.run(c.sql);
    writeSettings(folder.path(), host.path());
    const ProcessResult r = run({"<OS>1001</OS>"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    auto connection = host.connect();
    if (c.exitCode == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(serverRows(*connection, "select valorprodutos from os where os = 1001"),
                (Rows{{"7275,9655"}}));
      continue;
    }
    // One line, and nothing written.
    EXPECT_EQ(occurrences(r.err, "\n"), 1) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), c.line.size())), ToUtf8(c.line)) << r.err;
    EXPECT_EQ(serverRows(*connection,
                         "select count(*) from os where valortotal is not null or valorservicos "
                         "is not null"),
              (Rows{{"0"}}));
    EXPECT_EQ(serverRows(*connection, "select count(*) from ositenspro where valoricmsst is not null"),
              (Rows{{"0"}}));
    std::filesystem::remove_all(folder.path() + "regrasNF/LogNF");
  }
}

TEST_F(KestrumProcess, DecisionErrorWithNobodyToReadItIsLoggedAndTold) {
  {
    auto connection = db.connect();
    // Tried first for every item: it fails to run and counts as false.
    connection->execute(
        "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
        "''x''')");
  }
  const ProcessResult r = run({"<OS>1002</OS>"});
  // The values are written, as after a box that a person closed, and the host is told.
  EXPECT_EQ(r.exitCode, 4) << r.err;
  // One line a box: its line breaks are not the host's.
  const std::string box = "H\xE1 algum erro na decis\xE3o: quebrada; Error in unit ";
  EXPECT_NE(r.err.find(ToUtf8("[Aviso] " + box)), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from ositenspro where codos = 2 and codcalc in (40, 50)"), "2");

  // Beside each statement of what it decided: the two items and the order.
  ASSERT_EQ(runLogs().size(), 1u);
  const std::string log = runLog(0);
  const std::string note = "-AVISO: H\xE1 algum erro na decis\xE3o: - quebrada - ";
  EXPECT_EQ(count(log, note), 3) << log;
  EXPECT_LT(log.find(note), log.find("-update os set"));

  const std::string errorLog = readFile(folder.path() + "LogErro.txt");
  // Once: the same failure for every item is one entry, not a rewrite of the whole log per item.
  EXPECT_EQ(count(errorLog, "H\xE1 algum erro na decis\xE3o:\r\n\r\nquebrada\r\nTipo do Erro: "), 1)
      << errorLog;
  EXPECT_NE(errorLog.find("Form/Objeto: frmKovrel\r\n"), std::string::npos);
  EXPECT_NE(errorLog.find("\r\nTipo do Erro: EScriptError\r\nMensagem: "), std::string::npos) << errorLog;
}

// A point that does not follow I. or O. is named, not dropped with the blank after it: the formula
// below once ran as "0 - + 1* ..." and wrote a negative total with status 0.
TEST_F(KestrumProcess, APointOutsideAReferenceFailsItsFormulaOrDecision) {
  const std::string itemValues = "select list(coalesce(valortotal, -1)) from ositenspro where codos = 2";
  const std::string before = value(itemValues);
  db.run(
      "UPDATE EXPRESOES SET FORMULA = '0 - 0.5 + I.quantidade * I.preco' WHERE CAMPO = 'VALORTOTAL' AND "
      "OSITEN = 2");
  ProcessResult r = run({"<OS>1002</OS>"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("'0.5'"), std::string::npos) << r.err;
  EXPECT_EQ(value(itemValues), before);
  // No statement ran, so there is no run log; the error log names the expression that failed.
  EXPECT_TRUE(runLogs().empty());
  EXPECT_NE(readFile(folder.path() + "LogErro.txt")
                .find(" Erro usando os c\xE1lculos: \r\nNaoContribuinte\r\n Na f\xF3rmula do campo: "
                      "\r\nVALORTOTAL\r\n"),
            std::string::npos);

  // In a decision: it fails and counts false, as one with a syntax error does.
  db.run(
      "UPDATE EXPRESOES SET FORMULA = 'I.quantidade * I.preco - I.valordesconto' WHERE CAMPO = "
      "'VALORTOTAL' AND OSITEN = 2");
  db.run(
      "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'com ponto', "
      "'I.quantidade > 0.5')");
  r = run({"<OS>1002</OS>"});
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_NE(r.err.find("com ponto; Ponto fora de uma refer"), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from ositenspro where codos = 2 and codcalc in (40, 50)"), "2");
  ASSERT_EQ(runLogs().size(), 1u);
  EXPECT_EQ(count(runLog(0), "-AVISO: H\xE1 algum erro na decis\xE3o: - com ponto - Ponto fora"), 3)
      << runLog(0);
  const std::string errorLog = readFile(folder.path() + "LogErro.txt");
  EXPECT_NE(errorLog.find("\r\nTipo do Erro: PointOutsideReference\r\nMensagem: Ponto fora de uma "
                          "refer\xEAncia a campo: '0.5'"),
            std::string::npos)
      << errorLog;
}

// SIGTERM, SIGINT, SIGHUP and SIGQUIT stop a run alike; a hangup signal that the host set to be
// ignored (nohup) stays ignored.
TEST_F(KestrumProcess, ARuleThatNeverEndsStopsAtATerminationSignal) {
  struct Case {
    int signal;
    const char* formula;
    bool onScreen;  // with a display: the stop is told on stderr too, no box waits for a click
    const char* signalsAtStart = "--default-signal=HUP,QUIT";
  };
  for (const Case& c :
       {Case{SIGTERM, "0; while true do ;", false}, Case{SIGINT, "0; repeat until false", false},
        Case{SIGTERM, "0; while true do ;", true}, Case{SIGHUP, "0; while true do ;", false},
        Case{SIGQUIT, "0; repeat until false", false},
        Case{SIGHUP, "0; while true do ;", false, "--ignore-signal=HUP"}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.signalsAtStart + " " + c.formula +
                 (c.onScreen ? " on a screen" : ""));
    std::optional<XvfbDisplay> display;
    if (c.onScreen) display.emplace();
    {
      auto connection = db.connect();
      connection->execute("DELETE FROM EXPRESOES WHERE NOME = 'laco'");
      // Item 1 of order 1001 gets code 10.
      connection->execute(
          "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (10, 99, 'laco', 2, "
          "'VALORTOTAL', " +
          quoted(c.formula) + ")");
    }
    auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, {"/usr/bin/env", c.signalsAtStart},
                              display ? display->name() : "");
    // A whole run of this order takes a fraction of this time in its own code: it is in the loop.
    ASSERT_TRUE(child->waitUntilBusy(std::chrono::milliseconds(1500), std::chrono::seconds(60)));
    child->sendSignal(c.signal);
    if (std::string(c.signalsAtStart).find("ignore") != std::string::npos) {
      EXPECT_FALSE(child->waitFor(std::chrono::seconds(1)).has_value()) << "ended by an ignored signal";
      child->sendSignal(SIGTERM);
    }
    const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    const ProcessResult r = outputOf(folder.path(), *status);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("User break"), std::string::npos) << r.err;
    EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"),
              "0");
    EXPECT_EQ(value("select count(*) from ositenspro where codcalc is not null and codcalc <> 12"), "0");
    EXPECT_TRUE(runLogs().empty());
    const std::string errorLog = readFile(folder.path() + "LogErro.txt");
    EXPECT_NE(errorLog.find(
                  "Msg Usr: Ocorreu a seguinte mensagm de erro: \r\nExecu\xE7\xE3o interrompida a pedido"),
              std::string::npos)
        << errorLog;
    // Said by the rule's loop ("Error in unit 'Test' on line 1 : User break"), or by the run's own
    // loop when a slow start-up (fonts, a loaded machine) had used the time before the rule began.
    const std::size_t error = errorLog.find("Tipo do Erro: EScriptError\r\nMensagem: ");
    ASSERT_NE(error, std::string::npos) << errorLog;
    const std::size_t lineEnd = errorLog.find("\r\n", error + 30);
    EXPECT_EQ(errorLog.substr(lineEnd - 10, 10), "User break") << errorLog;
    std::remove((folder.path() + "LogErro.txt").c_str());
  }
  // The database was let go: the next run, without the loop, goes through.
  db.run("DELETE FROM EXPRESOES WHERE NOME = 'laco'");
  const ProcessResult r = run({"<OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
}

// Decisions that fail item after item, each failure reported as it comes or only counted: a stop
// ends the run at once, rolled back, with nothing written.
TEST_F(KestrumProcess, AStopEndsARunWhoseDecisionsFailItemAfterItem) {
  struct Case {
    const char* what;
    int order, items, decisions;
    std::string regra;
  };
  const Case cases[] = {
      {"3,000 decisions of their own", 5000, 3, 3000, "( 1 div ( I.QUANTIDADE - I.QUANTIDADE ) ) = 1"},
      {"one decision whose error names each item", 5001, 2000, 1, "( zI.NUMITEM = 1 )"},
  };
  // The failing decisions are the only ones: every item and the order get code 0. Once the items
  // are done, the order's expression of that code never ends, so the stop always finds the run
  // calculating, however fast a machine gets through the failures.
  db.run(
      "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (0, 99, 'laco', 1, "
      "'VALORTOTAL', '0; while true do ;')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    insertOrder(db, c.order - 4900, c.order, c.items);
    db.run("DELETE FROM GRUPOEXP");
    std::string decisions;
    for (int n = 0; n < c.decisions; ++n)
      decisions += "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada " +
                   std::to_string(n) + "', " + quoted(c.regra) + ");\n";
    db.run(decisions);
    const std::string errorLog = folder.path() + "LogErro.txt";
    std::remove(errorLog.c_str());
    auto child = startKestrum(folder.path(), {"<OS>" + std::to_string(c.order) + "</OS>"},
                              ownLockFolderWrapper(folder.path()));
    // Stopped while its decisions fail: some have been reported, most are still to come.
    const std::string reported = "H\xE1 algum erro na decis\xE3o:";
    const int reports = std::min(c.decisions, 100);
    for (int n = 0; n < 6000 && count(readFile(errorLog), reported) < reports; ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(count(readFile(errorLog), reported), reports);
    ASSERT_FALSE(child->waitUntilEnded(std::chrono::milliseconds(0))) << "ended before the stop";
    child->sendSignal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
    const auto took = std::chrono::steady_clock::now() - signalled;
    ASSERT_TRUE(status.has_value()) << "still running a minute after the signal";
    const ProcessResult r = outputOf(folder.path(), *status);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Within half a second on an idle machine; a loaded one may take longer.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(value("select count(*) from ositenspro where codos = " + std::to_string(c.order - 4900) +
                    " and codcalc is not null"),
              "0");
    EXPECT_TRUE(runLogs().empty());
    EXPECT_NE(readFile(errorLog).find("Execu\xE7\xE3o interrompida a pedido"), std::string::npos);
  }
}

// On a display a failed decision's box waits for a person; a termination signal closes it and the
// run stops at its next statement, rolled back, as anywhere else.
TEST_F(KestrumProcess, AStopClosesTheBoxThatWaitsForAPerson) {
  db.run(
      "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
      "''x''')");
  XvfbDisplay display;
  auto child = startKestrum(folder.path(), {"<OS>1002</OS>"}, {}, display.name());
  ASSERT_TRUE(display.waitForWindow("Aviso", std::chrono::seconds(120)));
  child->sendSignal(SIGTERM);
  const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  const ProcessResult r = outputOf(folder.path(), *status);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("User break"), std::string::npos) << r.err;
  EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"), "0");
  EXPECT_TRUE(runLogs().empty());
}

// However a run ends, the embedded engine takes its trace files out of the lock folder, which would
// otherwise gain one with every run. Each case starts on an empty lock folder; what a case spoils
// stays, and each later case ends before it would matter.
TEST_F(KestrumProcess, NoRunLeavesATraceFileInTheLockFolder) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool stopped;  // a termination signal once the run is in its rule's endless loop
    int status;
  };
  const Case cases[] = {
      {"done", [] {}, false, 0},
      // The services pass's last statement.
      {"failed", [&] { db.run("UPDATE NFREGRASSERV SET SQLUPMESTRE = 'update os set naoexiste = 1'"); }, false,
       1},
      // In the product pass, before it.
      {"stopped",
       [&] {
         db.run(
             "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (10, 99, 'laco', 2, "
             "'VALORTOTAL', '0; while true do ;')");
       },
       true, 1},
      // The engine has started, the run never does.
      {"no database where the settings say", [&] { writeSettings(folder.path(), folder.path() + "nenhum.fdb"); },
       false, 1},
  };
  const std::string lock = folder.path() + "lock/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(lock);
    c.spoil();
    auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, ownLockFolderWrapper(folder.path()));
    if (c.stopped) {
      ASSERT_TRUE(child->waitUntilBusy(std::chrono::milliseconds(1500), std::chrono::seconds(60)));
      child->sendSignal(SIGTERM);
    }
    const ProcessResult r = outputOf(folder.path(), child->waitFor(std::chrono::minutes(2)).value_or(-1));
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    std::string traceFiles;
    for (const std::string& name : filesIn(lock))
      if (name.find("trace") != std::string::npos) traceFiles += name + " ";
    EXPECT_EQ(traceFiles, "");
  }
}

TEST_F(KestrumProcess, ARunLogThatCannotBeWrittenIsToldUnlessSwitchedOff) {
  // The log folder on a full disk: a tmpfs of one page, mounted for the child alone.
  const std::vector<std::string> fullDisk = testlib::fullLogDiskWrapper(folder.path());
  {
    auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, fullDisk);
    const ProcessResult r = outputOf(folder.path(), child->waitFor(std::chrono::minutes(2)).value_or(-1));
    if (r.err.find("unshare:") != std::string::npos) GTEST_SKIP() << "no private mounts here: " << r.err;
    // The values stay; the host is told that the logs are missing.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(count(r.err, ToUtf8("O log de execu\xE7\xE3o n\xE3o p\xF4"
                                  "de ser gravado por inteiro")),
              2)
        << r.err;
    EXPECT_EQ(value("select valorservicos from os where os = 1001"), "329,8");
    const std::string errorLog = readFile(folder.path() + "LogErro.txt");
    EXPECT_EQ(count(errorLog,
                    "O log de execu\xE7\xE3o n\xE3o p\xF4"
                    "de ser gravado por inteiro\r\n"
                    "Tipo do Erro: RunLogError\r\nMensagem: Cannot write file"),
              2)
        << errorLog;
    EXPECT_NE(errorLog.find("No space left on device"), std::string::npos) << errorLog;
  }
  {
    writeFile(folder.path() + "dezabLog.par", "");
    auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, fullDisk);
    const ProcessResult r = outputOf(folder.path(), child->waitFor(std::chrono::minutes(2)).value_or(-1));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("O log de execu"), std::string::npos) << r.err;
  }
}

TEST_F(KestrumProcess, NoStoredRuleSetSaysSo) {
  struct Case {
    const char* table;
    const char* tag;
    const char* message;
  };
  const Case cases[] = {
      {"NFREGRAS", "<OS>1001</OS>",
       "N\xE3o h\xE1 regras gravadas no banco de dados: a tabela NFREGRAS n\xE3o tem a linha de CODREGRA 1 "
       "(vendas)"},
      {"NFREGRAS", "<EXP>7</EXP>",
       "N\xE3o h\xE1 regras gravadas no banco de dados: a tabela NFREGRAS n\xE3o tem a linha de CODREGRA 2 "
       "(expedi\xE7\xF5"
       "es)"},
      {"NFREGRASSERV", "<OS>1001</OS>",
       "N\xE3o h\xE1 regras gravadas no banco de dados: a tabela NFREGRASSERV n\xE3o tem a linha de CODREGRA "
       "1 "
       "(vendas)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + std::string(" ") + c.tag);
    testlib::TestDatabase empty;
    loadDemoRules(empty);
    empty.run(std::string("DELETE FROM ") + c.table);
    writeSettings(folder.path(), empty.path());
    const ProcessResult r = run({c.tag});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(ToUtf8(c.message)), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Parameter 'cod' not found"), std::string::npos) << r.err;
  }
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

  // A path that would be searched for stops the start, and so does one that is no regular file (a
  // pipe would hold the load until someone writes into it).
  const std::string pipe = folder.path() + "libpipe.so";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string said;
  };
  for (const Case& c :
       {Case{"libtest.so", "o caminho da biblioteca precisa ser absoluto"},
        Case{pipe, "o caminho da biblioteca n\xE3o \xE9 um arquivo comum: " + pipe},
        Case{folder.path(), "o caminho da biblioteca n\xE3o \xE9 um arquivo comum: " + folder.path()}}) {
    SCOPED_TRACE(c.path);
    writeFile(folder.path() + "tarmelinconf.ini", settings + "[bibliotecas]\r\ntestlib=" + c.path + "\r\n");
    r = run({"<OS>1002</OS>"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, ToUtf8("[Erro] tarmelinconf.ini, [bibliotecas] testlib: " + c.said + "\n"));
  }
}

// A library call of a formula that reaches beyond the allowed library, or that faults in it, fails
// the run as any failing formula does; here in the services pass, after the product pass has run
// its statements, which are undone with the rest.
TEST_F(KestrumProcess, ALibraryCallThatLeavesItsLibraryOrFaultsFailsTheRun) {
  writeFile(folder.path() + "tarmelinconf.ini", readFile(folder.path() + "tarmelinconf.ini") +
                                                    "[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) +
                                                    "\r\n");
  const std::string mark = folder.path() + "marca";
  struct Case {
    std::string formula;
    std::string message;
  };
  const std::string rest = "; function Resto: Currency; begin result := 0; ";
  const Case cases[] = {
      {"Sys('id -u > " + mark +
           "'); end; function Sys(c: string): integer; external 'testlib' name 'system'" + rest,
       "Can't get proc address for function 'system'"},
      {"Falha; end; function Falha: integer; external 'testlib' name 'access_violation'" + rest,
       "Access violation in call to function 'access_violation'"},
      // Declared with an integer where the function takes a text.
      {"Tamanho(5); end; function Tamanho(x: integer): integer; external 'testlib' name 'text_to_int'" + rest,
       "Access violation in call to function 'text_to_int'"},
  };
  const std::string rollback = "-ROLLBACK: nenhuma altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    db.run("DELETE FROM EXPRESOESSERV WHERE NOME = 'biblioteca'");
    db.run(
        "INSERT INTO EXPRESOESSERV (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (1, 99, "
        "'biblioteca', 2, 'VALORISS', " +
        quoted(c.formula) + ")");
    const ProcessResult r = run({"<OS>1001</OS>"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"),
              "0");
    EXPECT_EQ(value("select count(*) from ositenspro where codcalc is not null and codcalc <> 12"), "0");
    // The product pass's log: its statements, the error, the rollback.
    ASSERT_EQ(runLogs().size(), 1u);
    const std::string product = runLog(0);
    const auto error = product.find("-ERRO: ");
    const auto undone = product.find(rollback);
    ASSERT_NE(error, std::string::npos) << product;
    ASSERT_NE(undone, std::string::npos) << product;
    EXPECT_LT(product.rfind("update ositenspro"), error);
    EXPECT_NE(product.find(c.message, error), std::string::npos) << product;
    EXPECT_LT(error, undone);
    const std::string errorLog = readFile(folder.path() + "LogErro.txt");
    EXPECT_NE(errorLog.find(" Erro usando os c\xE1lculos: \r\nbiblioteca\r\n"), std::string::npos)
        << errorLog;
    std::filesystem::remove_all(folder.path() + "regrasNF/LogNF");
    std::remove((folder.path() + "LogErro.txt").c_str());
  }
}
