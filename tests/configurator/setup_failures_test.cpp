// kestrum that cannot begin its tag work (the settings, the password's key, the database, the server)
// ends with status 1 and one line on stderr, and leaves an entry in LogErro.txt for a host that
// starts it unattended. A key file as a Windows editor saves it is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

using namespace testlib;
using platform::text::ToUtf8;

namespace {

// Windows-1252 bytes, like each case's said text; LogErro.txt is searched for them unconverted,
// while stderr is searched only after ToUtf8.
const std::string kSetUpFailed =
    "O programa n\xE3o p\xF4"
    "de come\xE7"
    "ar: falha na configura\xE7\xE3o (tarmelinconf.ini, tarmelinconf.key) ou na abertura do banco de dados";

TEST(SetUpFailures, EndWithOneLineAndAnErrorLogEntry) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  // Each case starts from a valid settings folder for order 1001 and breaks exactly one thing in
  // it.
  struct Case {
    std::string what;
    // Spoils the settings of a program folder that runs order 1001 as they are.
    std::function<void(const std::string& folder)> spoil;
    std::string said;  // in the line on stderr and in the entry's message, Windows-1252
  };
  std::vector<Case> cases = {
      {"no settings file", [](const std::string& f) { std::filesystem::remove(f + "tarmelinconf.ini"); },
       "o arquivo de configura\xE7\xE3o \"<folder>tarmelinconf.ini\" n\xE3o existe"},
      {"a settings file that cannot be read",
       [](const std::string& f) {
         // The settings file is replaced by a directory of the same name, so the path exists but
         // is not a regular file.
         std::filesystem::remove(f + "tarmelinconf.ini");
         std::filesystem::create_directory(f + "tarmelinconf.ini");
       },
       "o arquivo de configura\xE7\xE3o \"<folder>tarmelinconf.ini\" n\xE3o p\xF4"
       "de ser lido (Not a regular file)"},
      {"no key file", [](const std::string& f) { std::filesystem::remove(f + "tarmelinconf.key"); },
       "No key to decipher the database password"},
      {"a key file that is no key",
       [](const std::string& f) { writeFile(f + "tarmelinconf.key", "00112233\n"); },
       "The key in \"<folder>tarmelinconf.key\" is not 32 hexadecimal digits"},
      {"another key than the password's",
       [](const std::string& f) { writeFile(f + "tarmelinconf.key", "ffeeddccbbaa99887766554433221100\n"); },
       "cannot be deciphered"},
      {"a missing database", [](const std::string& f) { writeSettings(f, f + "nenhum.fdb"); },
       "I/O error during \"open\" operation for file \"<folder>nenhum.fdb\""},
      {"no server where the settings say",
       [&](const std::string& f) { writeSettings(f, "127.0.0.1/1:" + db.path()); },
       "Unable to complete network request to host \"127.0.0.1\""},
      {"a library path that is not absolute",
       [](const std::string& f) {
         // Appends a section in CRLF line endings naming a relative library path; the rest of the
         // settings stay valid.
         writeFile(f + "tarmelinconf.ini",
                   readFile(f + "tarmelinconf.ini") + "[bibliotecas]\r\nminha=libminha.so\r\n");
       },
       "[bibliotecas] minha: o caminho da biblioteca precisa ser absoluto"},
  };
  // This case runs only when a loopback server with a non-empty password is available; appending
  // "x" makes the password differ from the real one.
  if (const std::optional<LoopbackServer> server = loopbackServer(); server && !server->password.empty()) {
    ASSERT_TRUE(db.shareWithServer());
    cases.push_back({"a server that refuses the password",
                     [&db, host = server->host, wrong = server->password + "x"](const std::string& f) {
                       writeSettings(f, host + ":" + db.path(), wrong);
                     },
                     "Your user name and password are not defined"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is made inside the loop, so the counts checked in LogErro.txt cover only this
    // case's run.
    TempFolder folder;
    writeSettings(folder.path(), db.path());
    c.spoil(folder.path());
    // Only the first "<folder>" (8 characters) is replaced; with folder "/t/" the text
    // "\"<folder>nenhum.fdb\"" becomes "\"/t/nenhum.fdb\"", so folder paths must end in a
    // separator.
    std::string said = c.said;
    if (const std::size_t at = said.find("<folder>"); at != std::string::npos)
      said.replace(at, 8, folder.path());
    const ProcessResult r = runKestrum(folder.path(), {"<OS>1001</OS>"}, ownLockFolderWrapper(folder.path()));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Exactly one newline means the failure is reported as a single line.
    EXPECT_EQ(occurrences(r.err, "\n"), 1) << r.err;
    EXPECT_NE(r.err.find(ToUtf8(said)), std::string::npos) << r.err;
    const std::string logErro = readFile(folder.path() + "LogErro.txt");
    // One occurrence each: the failure must be logged once per run, not repeated.
    EXPECT_EQ(occurrences(logErro, kSetUpFailed), 1) << logErro;
    EXPECT_EQ(occurrences(logErro, "Form/Objeto: dmRegraNF"), 1) << logErro;
    EXPECT_NE(logErro.find("\r\nMensagem: "), std::string::npos) << logErro;
    // Matched in Windows-1252, unlike the stderr check, which uses the UTF-8 form.
    EXPECT_NE(logErro.find(said), std::string::npos) << logErro;
  }
  // None of the failed runs may have written order 1001, so valorprodutos stays null; the next
  // test shows the value a successful run writes.
  auto connection = db.connect();
  EXPECT_TRUE(connection->openQuery("select valorprodutos from os where os = 1001")->field(0).isNull());
}

// Windows editors save a text file in UTF-8 with a byte-order mark before its first line.
TEST(SetUpFailures, AKeyFileWithAByteOrderMarkIsRead) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  TempFolder folder;
  writeSettings(folder.path(), db.path());
  // Prepends the UTF-8 byte-order mark to the key file writeSettings produced, leaving the key
  // itself unchanged.
  writeFile(folder.path() + "tarmelinconf.key",
            "\xEF\xBB\xBF" + readFile(folder.path() + "tarmelinconf.key"));
  const ProcessResult r = runKestrum(folder.path(), {"<OS>1001</OS>"});
  // Success means exit code 0 and an empty stderr.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto connection = db.connect();
  EXPECT_EQ(connection->openQuery("select valorprodutos from os where os = 1001")->field(0).asString(),
            "7275,9655");
}

}  // namespace
