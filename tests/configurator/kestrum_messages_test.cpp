// What kestrum, run as a process, writes about a run into LogErro.txt and on stderr: entries that can
// be matched to their run, values from outside cut short, arguments echoed as they were typed.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;
using platform::text::ToUtf8;

namespace {

class KestrumMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    writeSettings(folder.path(), db.path());
  }

  testlib::TestDatabase db;
  TempFolder folder;
};

const std::string kLongName(300, 'x');

}  // namespace

// Each entry names its object under the date and time of the run, and says its message once.
TEST_F(KestrumMessages, EveryErrorLogEntryOfARunCarriesItsDateAndObject) {
  struct Case {
    const char* what;
    std::function<ProcessResult()> run;
    int exitCode;
    std::string object;  // "Form/Objeto: " and "Classe Obj: " lines
    std::string message;
  };
  const Case cases[] = {
      {"stopped by a signal",
       [&] {
         db.run(
             "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (10, 99, 'laco', "
             "2, "
             "'VALORTOTAL', '0; while true do ;')");
         auto child = startKestrum(folder.path(), {"<OS>1001</OS>"});
         EXPECT_TRUE(child->waitUntilBusy(std::chrono::milliseconds(1500), std::chrono::seconds(60)));
         child->sendSignal(SIGTERM);
         const int status = child->waitFor(std::chrono::seconds(60)).value_or(-1);
         db.run("DELETE FROM EXPRESOES WHERE NOME = 'laco'");
         return outputOf(folder.path(), status);
       },
       1, "dmRegraNF\r\nClasse Obj: TdmRegraNF",
       "Execu\xE7\xE3o interrompida a pedido (sinal de t\xE9rmino): nenhuma altera\xE7\xE3o desta "
       "execu\xE7\xE3o "
       "foi gravada\r\nTipo do Erro: EScriptError\r\n"},
      {"run log on a full disk",
       [&] {
         auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, fullLogDiskWrapper(folder.path()));
         return outputOf(folder.path(), child->waitFor(std::chrono::minutes(2)).value_or(-1));
       },
       3, "dmRegraNF\r\nClasse Obj: TdmRegraNF",
       "O log de execu\xE7\xE3o n\xE3o p\xF4"
       "de ser gravado por inteiro\r\nTipo do Erro: RunLogError\r\n"},
      // The box's words, then the error on lines of its own; a long name of the decision cut short.
      {"decision failed with nobody to read its box",
       [&] {
         db.run("INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', '" +
                kLongName + " = 1')");
         return runKestrum(folder.path(), {"<OS>1002</OS>"});
       },
       4, "frmKovrel\r\nClasse Obj: TfrmKovrel",
       "\r\n\r\nH\xE1 algum erro na decis\xE3o:\r\n\r\nquebrada\r\nTipo do Erro: EScriptError\r\nMensagem: "
       "Error in "
       "unit 'Unit1' on line 5 : Undeclared Identifier '" +
           kLongName.substr(0, 60) + "\x85 (300 caracteres)'\r\n"},
  };
  const std::regex dated("\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d\r\nForm/Objeto: ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = c.run();
    if (r.err.find("unshare:") != std::string::npos) {
      std::cerr << "no private mounts here, case skipped: " << r.err;
      continue;
    }
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::string errorLog = readFile(folder.path() + "LogErro.txt");
    const std::string entry =
        "Form/Objeto: " + c.object + "\r\nMsg Usr: Ocorreu a seguinte mensagm de erro: \r\n" + c.message;
    const std::size_t at = errorLog.find(entry);
    ASSERT_NE(at, std::string::npos) << errorLog;
    EXPECT_TRUE(std::regex_search(errorLog.substr(at - 23, 36), dated)) << errorLog.substr(at - 23, 36);
    EXPECT_EQ(errorLog.find(kLongName.substr(0, 61)), std::string::npos) << "a long name whole";
    EXPECT_EQ(r.err.find(kLongName.substr(0, 61)), std::string::npos) << "a long name whole";
    std::remove((folder.path() + "LogErro.txt").c_str());
  }
}

// A tag's value in a message: as typed on the terminal (UTF-8 here), at most 60 characters of it.
TEST_F(KestrumMessages, ATagValueIsEchoedAsTypedAndCutShort) {
  const std::string fullWidthSeven = "\xEF\xBC\x97", fullWidthZero = "\xEF\xBC\x90";
  std::string sixtyOneSevens;
  for (int n = 0; n < 61; ++n) sixtyOneSevens += fullWidthSeven;
  const std::string ellipsis = ToUtf8("\x85");
  struct Case {
    std::string value;
    std::string shown;
  };
  const Case cases[] = {
      {fullWidthSeven + fullWidthZero + fullWidthZero + "1",
       fullWidthSeven + fullWidthZero + fullWidthZero + "1"},
      {"1001\xC3\xA9", "1001\xC3\xA9"},
      {std::string(100'000, 'a'), std::string(60, 'a') + ellipsis + " (100000 caracteres)"},
      {sixtyOneSevens, sixtyOneSevens.substr(0, 180) + ellipsis + " (61 caracteres)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const ProcessResult r = runKestrum(folder.path(), {"<OS>" + c.value + "</OS>"});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, "kestrum: nada feito para a etiqueta <OS>" + c.shown + "</OS>: o valor n\xC3\xA3o \xC3\xA9 um " +
                         "n\xC3\xBAmero inteiro\n");
  }
  // Plain tags are unchanged.
  EXPECT_EQ(runKestrum(folder.path(), {"<OS>1001</OS>"}).exitCode, 0);
}
