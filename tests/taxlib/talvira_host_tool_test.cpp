// talvira-host run as a process on a fixture database.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/taxlib/tax_data.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

namespace taxlib_test {
namespace {

struct HostRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// LeakSanitizer of this toolchain crashes at the exit of any process that attached through the
// embedded Firebird engine (it cannot walk the engine's dynamic TLS), so the tool runs without leak
// detection in the sanitizer build; its memory errors are still caught, and the library's leaks
// are checked by the in-process tests.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kEnvironment = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* kEnvironment = "";
#endif

// `environment` goes before the program ("NAME=value "); without `stderrOpen` the tool starts with its
// stderr closed.
HostRun RunHost(const std::string& arguments, const std::string& environment = "", bool stderrOpen = true) {
  const testlib::TempFolder folder;
  const std::string base = folder.path() + "talvira-host";
  // A person's terminal here speaks UTF-8: messages and boxes reach it so.
  const std::string command = std::string(kEnvironment) + environment + "LC_ALL=C.UTF-8 '" + TALVIRA_HOST +
                              "' " + arguments + " >'" + base + ".out' " +
                              (stderrOpen ? "2>'" + base + ".err'" : std::string("2>&-"));
  const int status = std::system(command.c_str());
  HostRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = testlib::readFile(base + ".out");
  run.err = testlib::readFile(base + ".err");
  return run;
}

TEST(TalviraHostTool, PrintsTheAmountOrTheError) {
  testlib::TestDatabase database;
  AddTaxData(database);  // leaves no connection open: the tool attaches from its own process
  const std::string db = "--database '" + database.path() + "' ";
  const testlib::TempFolder folder;
  folder.write("password", "masterkey\n");
  const std::string passwordFile = folder.path() + "password";

  struct Case {
    std::string arguments;
    int exitCode;
    std::string out;
    std::string errHas;
  };
  const Case cases[] = {
      {db + "101 101 101 1 100 0 0 0", 0, "13.2\n", ""},
      {db + "101 101 101 1 99.5 0 0 0", 0, "13.134000000000002\n", ""},
      {db + "--user SYSDBA --password-file '" + passwordFile + "' 112 101 105 1 110 0 10 0", 0,
       "21.339999999999996\n", ""},
      {db + "121 101 106 0 100 0 0 0", 0, "33.33333333333334\n", ""},
      {db + "999 101 101 1 100 0 0 0", 1, "", "Produto n\xC3\xA3o Encontrado\n"},
      // A check that failed: its message, and no amount.
      {db + "101 101 101 -1 100 0 0 0", 3, "",
       "[Erro] N\xC3\xA3o Informou se a Movimenta\xC3\xA7\xC3\xA3o \xC3\xA9 Revenda ou Consumo "
       "pr\xC3\xB3prio !\n"},
      {db + "101 101 108 1 100 0 0 0", 3, "", "[Erro] UF do Cliente n\xC3\xA3o cadastrada !\n"},
      // Without the checks the same customer gives an amount, 0 as it happens.
      {db + "101 101 108 1 100 0 0 1", 0, "0\n", ""},
      {db + "101 101 101 1 100 0 -100 0", 1, "", "-100%"},
      {db + "101 101 101 1 100,5 0 0 0", 2, "", "VALOR"},
      {"101 101 101 1 100 0 0 0", 2, "", "--database"},
      // A folder is no password file, not an empty password.
      {db + "--password-file '" + folder.path() + "' 101 101 101 1 100 0 0 0", 1, "",
       "cannot read the password file " + folder.path() + ": Not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const HostRun run = RunHost(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.errHas.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
  }
}

// Started with stderr closed, the tool must not let the database engine's first file take its number:
// its messages would go into that file.
TEST(TalviraHostTool, AClosedStderrTakesNoFile) {
  testlib::TestDatabase database;
  AddTaxData(database);
  const testlib::TempFolder lock;
  const std::string db = "--database '" + database.path() + "' ";
  for (const std::string& arguments : {db + "999 101 101 1 100 0 0 0", db + "101 101 108 1 100 0 0 0"}) {
    SCOPED_TRACE(arguments);
    const HostRun run = RunHost(arguments, "FIREBIRD_LOCK='" + lock.path() + "' ", false);
    EXPECT_EQ(run.exitCode, arguments.starts_with(db + "999") ? 1 : 3);
    for (const std::string& file : testlib::filesIn(lock.path())) {
      const std::string bytes = testlib::readFile(lock.path() + file);
      EXPECT_EQ(bytes.find("Encontrado"), std::string::npos) << file;
      EXPECT_EQ(bytes.find("cadastrada"), std::string::npos) << file;
    }
  }
  EXPECT_FALSE(testlib::filesIn(lock.path()).empty()) << "the engine kept its files elsewhere";
}

}  // namespace
}  // namespace taxlib_test
