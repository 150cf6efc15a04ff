// kestrum as a process whose rules call a library that ends the process, aborts, closes the
// program's descriptors or faults while it holds a lock that its destructor needs: the run ends in
// its usual time with status 1, says why on stderr and in LogErro.txt, and writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;
using platform::text::ToUtf8;

namespace {

class LibraryCallProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    writeSettings(folder.path(), db.path());
    std::filesystem::create_directories(folder.path() + "lock");
  }

  void addSettings(const std::string& lines) {
    const std::string ini = folder.path() + "tarmelinconf.ini";
    writeFile(ini, readFile(ini) + lines);
  }

  // The child's database engine keeps its lock files apart: a child that ends anywhere leaves this
  // process's engine nothing to wait for. A run takes a second or two; one that has not ended after
  // a minute never will.
  ProcessResult run(const std::vector<std::string>& arguments) {
    const std::vector<std::string> apart{"/usr/bin/env", "FIREBIRD_LOCK=" + folder.path() + "lock/"};
    auto child = startKestrum(folder.path(), arguments, apart);
    return outputOf(folder.path(), child->waitFor(std::chrono::minutes(1)).value_or(-1));
  }

  std::string value(const std::string& sql) {
    auto connection = db.connect();
    auto query = connection->openQuery(sql);
    return query->eof() ? std::string("<none>") : query->field(0).asString();
  }

  std::string errorLog() { return readFile(folder.path() + "LogErro.txt"); }

  testlib::TestDatabase db;
  TempFolder folder;
};

}  // namespace

// In the services pass: the product pass has run its update statements by then, which are undone
// with the rest.
TEST_F(LibraryCallProcess, ALibraryThatEndsTheProcessOrFaultsFailsTheRunAndWritesNothing) {
  addSettings("[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) + "\r\n");
  const std::string exited =
      "Sa\xED"
      "da do programa (exit) no meio da execu\xE7\xE3o, pedida por uma biblioteca externa: nenhuma "
      "altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";
  const std::string formulaFailed = " Erro usando os c\xE1lculos: \r\nbiblioteca\r\n";
  const auto calling = [](const std::string& function) {
    return "Chama; end; function Chama: integer; external 'testlib' name '" + function +
           "'; function Resto: Currency; begin result := 0; ";
  };
  struct Case {
    std::string formula;
    std::string line;    // on stderr
    std::string logged;  // in LogErro.txt
  };
  const Case cases[] = {
      {"Chama(0); end; function Chama(s: integer): integer; external 'testlib' name 'end_process'; "
       "function Resto: Currency; begin result := 0; ",
       exited, exited},
      {calling("abort_process"), "Abort in call to function 'abort_process'", formulaFailed},
      {calling("fault_holding_lock"), "Access violation in call to function 'fault_holding_lock'",
       formulaFailed},
      // The run's next statement fails; the database engine's own ending fails again, in vain.
      {calling("close_descriptors"), "O servidor recusou uma instru\xE7\xE3o de atualiza\xE7\xE3o",
       " Erro executando a instru\xE7\xE3o: \r\nupdate "},
      // The fault's error taken by the rule's own exception handler.
      {"Tenta; end; function Chama: integer; external 'testlib' name 'access_violation'; function Tenta: "
       "integer; begin try Chama except end; result := 0; end; function Resto: Currency; begin result := 0; ",
       "Access violation in call to function 'access_violation'",
       "Uma chamada de biblioteca externa falhou durante a execu\xE7\xE3o: nenhuma altera\xE7\xE3o desta "
       "execu\xE7\xE3o foi gravada\r\nAccess violation in call to function 'access_violation'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    db.run("DELETE FROM EXPRESOESSERV WHERE NOME = 'biblioteca'");
    db.run(
        "INSERT INTO EXPRESOESSERV (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (1, 99, "
        "'biblioteca', 2, 'VALORISS', " +
        quoted(c.formula) + ")");
    const ProcessResult r = run({"<OS>1001</OS>"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(occurrences(r.err, ToUtf8(c.line)), 1) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    EXPECT_NE(errorLog().find(c.logged), std::string::npos) << errorLog();
    EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"),
              "0");
    EXPECT_EQ(value("select count(*) from ositenspro where codcalc is not null and codcalc <> 12"), "0");
    std::filesystem::remove_all(folder.path() + "regrasNF/LogNF");
    std::filesystem::remove(folder.path() + "LogErro.txt");
  }
}
