// kestrum as a process whose rules call a library that ends the process, aborts, closes the
// program's descriptors or faults while it holds a lock that its destructor needs: the run ends in
// its usual time with status 1, says why on stderr and in LogErro.txt, and writes nothing. And
// README's example of a library call, run as printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/x_display.h"

using namespace testlib;
using platform::text::ToUtf8;

namespace {

// The indented blocks of README's paragraph on library calls, each as its lines without the indent.
std::vector<std::vector<std::string>> readmeLibraryExample() {
  std::istringstream readme(readFile(std::string(KESTRUM_FIXTURES) + "/../../README.md"));
  std::vector<std::vector<std::string>> blocks;
  bool inParagraph = false, inBlock = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("- Rule texts may call functions of external libraries", 0) == 0)
      inParagraph = true;
    else if (inParagraph && line.rfind("- ", 0) == 0)
      break;
    const bool blockLine = inParagraph && line.rfind("      ", 0) == 0;
    if (blockLine && !inBlock) blocks.emplace_back();
    if (blockLine) blocks.back().push_back(line.substr(6));
    inBlock = blockLine;
  }
  return blocks;
}

// A wrapper for startKestrum: the child sees `library` at `path`, on a folder of its own mounted
// over the top folder of that path, in a mount namespace of its own.
std::vector<std::string> libraryAt(const std::string& path, const std::string& library) {
  const std::string top = path.substr(0, path.find('/', 1));
  return {"/usr/bin/unshare",
          "--user",
          "--map-root-user",
          "--mount",
          "sh",
          "-c",
          "mount -t tmpfs tmpfs \"$1\" && mkdir -p \"$(dirname \"$2\")\" && cp \"$3\" \"$2\" && shift 3 && "
          "exec \"$@\"",
          "sh",
          top,
          path,
          library};
}

// A formula that calls `function` of the test library, one that takes no argument.
std::string calling(const std::string& function) {
  return "Chama; end; function Chama: integer; external 'testlib' name '" + function +
         "'; function Resto: Currency; begin result := 0; ";
}

class LibraryCallProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    writeSettings(folder.path(), db.path());
  }

  void addSettings(const std::string& lines) {
    const std::string ini = folder.path() + "tarmelinconf.ini";
    writeFile(ini, readFile(ini) + lines);
  }

  // The settings let the rule texts call the test library as 'testlib'.
  void allowTestLibrary() { addSettings("[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) + "\r\n"); }

  // The child's database engine keeps its lock files apart: a child that ends anywhere leaves this
  // process's engine nothing to wait for. A run takes a second or two; one that has not ended after
  // a minute never will.
  ProcessResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& wrapper = {},
                    const std::string& display = "") {
    std::vector<std::string> apart = ownLockFolderWrapper(folder.path());
    apart.insert(apart.end(), wrapper.begin(), wrapper.end());
    auto child = startKestrum(folder.path(), arguments, apart, display);
    return outputOf(folder.path(), child->waitFor(std::chrono::minutes(1)).value_or(-1));
  }

  // The services expression that calls the test library for each service item of order 1001.
  void callInServicesPass(const std::string& formula) {
    db.run("DELETE FROM EXPRESOESSERV WHERE NOME = 'biblioteca'");
    db.run(
        "INSERT INTO EXPRESOESSERV (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (1, 99, "
        "'biblioteca', 2, 'VALORISS', " +
        quoted(formula) + ")");
  }

  std::string writtenOrders() {
    return value("select count(*) from os where valortotal is not null or valorservicos is not null");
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
  // The same code in a second file: a library that has not faulted when the first one has.
  const std::string other = folder.path() + "outra.so";
  std::filesystem::copy_file(TEST_LIBRARY, other);
  addSettings("[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) + "\r\noutra=" + other + "\r\n");
  const std::string exited =
      "Sa\xED"
      "da do programa (exit) no meio da execu\xE7\xE3o, pedida por uma biblioteca externa: nenhuma "
      "altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";
  const std::string formulaFailed = " Erro usando os c\xE1lculos: \r\nbiblioteca\r\n";
  struct Case {
    std::string formula;
    std::string line;    // on stderr
    std::string logged;  // in LogErro.txt
  };
  const Case cases[] = {
      {"Chama(0); end; function Chama(s: integer): integer; external 'testlib' name 'end_process'; "
       "function Resto: Currency; begin result := 0; ",
       exited, exited},
      // Not on the thread that holds the connections: the run is rolled back all the same.
      {"Chama(0); end; function Chama(s: integer): integer; external 'testlib' name "
       "'end_process_from_thread'; function Resto: Currency; begin result := 0; ",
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
      // The same, then another library ends the process: that exit, too, is the failed run's.
      {"Tenta; end; function Chama: integer; external 'testlib' name 'access_violation'; function Sai(s: "
       "integer): integer; external 'outra' name 'end_process'; function Tenta: integer; begin try Chama "
       "except end; Sai(0); result := 0; end; function Resto: Currency; begin result := 0; ",
       exited, exited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    callInServicesPass(c.formula);
    const ProcessResult r = run({"<OS>1001</OS>"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(occurrences(r.err, ToUtf8(c.line)), 1) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    EXPECT_NE(errorLog().find(c.logged), std::string::npos) << errorLog();
    EXPECT_EQ(writtenOrders(), "0");
    EXPECT_EQ(value("select count(*) from ositenspro where codcalc is not null and codcalc <> 12"), "0");
    std::filesystem::remove_all(folder.path() + "regrasNF/LogNF");
    std::filesystem::remove(folder.path() + "LogErro.txt");
  }
}

// On a display the same library takes the display's connection with the descriptors: the display's
// library ends the process (exit) once the run has failed, and the database engine's own exit
// handlers would throw over that end. The run fails with status 1.
TEST_F(LibraryCallProcess, ALibraryThatClosesTheDescriptorsOnADisplayFailsTheRun) {
  allowTestLibrary();
  callInServicesPass(calling("close_descriptors"));
  XvfbDisplay display;
  const ProcessResult r = run({"<OS>1001</OS>"}, {}, display.name());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  EXPECT_EQ(writtenOrders(), "0");
}

// What a library left in stdio's buffers for a standard output that takes nothing more (a full pipe
// that nobody reads) cannot hold the end: the run's values are written and the process ends with
// their status once the end's bound has passed.
TEST_F(LibraryCallProcess, StdioThatALibraryLeftBeforeAFullPipeHoldsNoEnd) {
  allowTestLibrary();
  callInServicesPass(calling("buffer_before_full_pipe"));
  const ProcessResult r = run({"<OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(writtenOrders(), "1");
}

// A fault while a library is loaded (its constructor) or looked in (the resolver that chooses its
// function) leaves the system loader's lock held by the abandoned work: a later load on another
// thread would wait for it for ever. The run says so and the process ends: status 1, one line, an
// entry in LogErro.txt, nothing written.
TEST_F(LibraryCallProcess, AFaultInTheLoaderEndsTheProcessAfterSayingSo) {
  allowTestLibrary();
  struct Case {
    std::string function;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"echo_integer", {"/usr/bin/env", "KESTRUM_FFI_FAULT_ON_LOAD=1"}},
      {"resolved_by_fault", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    callInServicesPass(calling(c.function));
    const ProcessResult r = run({"<OS>1001</OS>"}, c.environment);
    const std::string said =
        "Uma biblioteca externa falhou enquanto era carregada (Access violation in call to function '" +
        c.function +
        "'): o carregador de bibliotecas do sistema ficou travado, e o programa termina; nenhuma "
        "altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, ToUtf8("[Erro] " + said + "\n"));
    EXPECT_NE(
        errorLog().find("Form/Objeto: dmRegraNF\r\nClasse Obj: TdmRegraNF\r\nMsg Usr: Ocorreu a seguinte "
                        "mensagm de erro: \r\n" +
                        said),
        std::string::npos)
        << errorLog();
    EXPECT_EQ(writtenOrders(), "0");
    std::filesystem::remove_all(folder.path() + "regrasNF/LogNF");
    std::filesystem::remove(folder.path() + "LogErro.txt");
  }
}

// README's example as printed: its settings lines, with the library's file where they say it is,
// and its formula as an item expression. With a point in the library's name the same formula
// fails, as README says.
TEST_F(LibraryCallProcess, TheReadmeExampleWorksAsPrinted) {
  const auto blocks = readmeLibraryExample();
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(blocks[0].size(), 2u);
  ASSERT_EQ(blocks[1].size(), 1u);
  const std::string& library = blocks[0][1];
  const std::string path = library.substr(library.find('=') + 1);
  ASSERT_EQ(path.front(), '/') << library;
  const std::string& formula = blocks[1][0];

  Rules rules;
  rules.expressoes = {{0, 2, "VALORICMS", formula}};
  rules.upItem =
      "update ositenspro set valoricms = :VALORICMS where codos = :CDOS and numitem = :NUMITEM "
      "/*<LISTA>*/\r\n:VALORICMS\r\n/*</LISTA>*/";
  storeRules(db, rules);
  const std::string settings = readFile(folder.path() + "tarmelinconf.ini");
  addSettings(blocks[0][0] + "\r\n" + library + "\r\n");
  ProcessResult r = run({"<OS>1002</OS>"}, libraryAt(path, TEST_LIBRARY));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Twice the quantities 1 and 4.
  EXPECT_EQ(value("select valoricms from ositenspro where codos = 2 and numitem = 1"), "2");
  EXPECT_EQ(value("select valoricms from ositenspro where codos = 2 and numitem = 2"), "8");

  const std::string name = library.substr(0, library.find('='));
  writeFile(folder.path() + "tarmelinconf.ini",
            settings + blocks[0][0] + "\r\n" + name + ".dll=" + path + "\r\n");
  std::string dotted = formula;
  dotted.replace(dotted.find("'" + name + "'"), name.size() + 2, "'" + name + ".dll'");
  rules.expressoes = {{0, 2, "VALORICMS", dotted}};
  storeRules(db, rules);
  r = run({"<OS>1002</OS>"}, libraryAt(path, TEST_LIBRARY));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Ponto fora de uma refer"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'" + name + ".dll'"), std::string::npos) << r.err;
}

// stderr is a pipe, which the program writes through a description of its own. A library that
// closes every descriptor of the process closes that one too, and a file opened after it may take
// its number: the failure that follows is said on the pipe all the same, whether something was said
// before the call or not.
TEST_F(LibraryCallProcess, ALibraryThatClosesTheDescriptorsTakesNoLineOffStderr) {
  allowTestLibrary();
  callInServicesPass(calling("close_descriptors"));
  // stderr through a pipe into the file that the run's stderr is read from.
  const std::vector<std::string> throughAPipe = {
      "bash", "-c", "set -o pipefail; { \"$@\" 2>&1 1>&3 | cat >&2; } 3>&1", "bash"};
  struct Case {
    const char* what;
    bool boxBefore;  // a product decision fails before the services pass calls the library
  };
  for (const Case& c :
       {Case{"nothing said before the call", false}, Case{"a box said before the call", true}}) {
    SCOPED_TRACE(c.what);
    db.run("DELETE FROM GRUPOEXP WHERE CODCALC = 99");
    if (c.boxBefore)
      db.run(
          "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
          "''x''')");
    const ProcessResult r = run({"<OS>1001</OS>"}, throughAPipe);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(occurrences(r.err, ToUtf8("O servidor recusou uma instru\xE7\xE3o de atualiza\xE7\xE3o")), 1)
        << r.err;
    // The box, and at the end how often it came.
    EXPECT_EQ(occurrences(r.err, ToUtf8("H\xE1 algum erro na decis\xE3o:")), c.boxBefore ? 2 : 0) << r.err;
    EXPECT_EQ(writtenOrders(), "0");
    std::filesystem::remove_all(folder.path() + "regrasNF/LogNF");
  }
}
