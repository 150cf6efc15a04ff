// Reading "tarmelinconf.ini": keys, server choice, values as read, and the password's errors.
#include "support/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "support/ini_file.h"
#include "support/password_cipher.h"
#include "tests/testlib/temp_folder.h"

namespace {

// The key the fixture writes beside the settings. stored() enciphers with it, so readSettingsFrom
// can decipher.
const char kKeyText[] = "000102030405060708090a0b0c0d0e0f";

class SettingsTest : public ::testing::Test {
 protected:
  // Clears the environment key so that each test reads the key file written here.
  SettingsTest() {
    unsetenv("KESTRUM_SENHA_KEY");
    folder.write("tarmelinconf.key", kKeyText);
  }
  std::string stored(const std::string& password) {
    return support::encipherPassword(password, support::parsePasswordKey(kKeyText));
  }
  testlib::TempFolder folder;
  // The outputs start as "?" so a test can tell which ones a call wrote.
  std::string host = "?", caminho = "?", senha = "?";
  bool sqlServer = true;
};

// Only a value of 1 after trimming blanks and removing quotes turns SQL Server on, and the key
// name ignores case. A value of 01, true or empty, or an absent line, leaves it off.
TEST_F(SettingsTest, ServerChoiceAndValuesAsRead) {
  struct Case {
    std::string sqlServerLine;
    bool sqlServer;
  } cases[] = {
      {"SQLSERVER=1", true},   {"SQLSERVER= 1 ", true},   {"SQLSERVER=\" 1 \"", true}, {"sqlserver=1", true},
      {"SQLSERVER=01", false}, {"SQLSERVER=true", false}, {"SQLSERVER=", false},       {"", false},
  };
  for (const auto& c : cases) {
    // Each pass rewrites the whole file, with the case's SQLSERVER line placed between the section
    // header and HOST.
    folder.write("tarmelinconf.ini", "[Dados]\r\n" + c.sqlServerLine +
                                         "\r\nHOST=\"srv  \"\r\ncaminho=C:\\dados\\base.gdb\r\n"
                                         "senha=" +
                                         stored("s3nh@") + "\r\n");
    support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
    EXPECT_EQ(sqlServer, c.sqlServer) << c.sqlServerLine;
    EXPECT_EQ(host, "srv  ");  // blanks kept inside quotes
    EXPECT_EQ(caminho, "C:\\dados\\base.gdb");
    EXPECT_EQ(senha, "s3nh@");
  }
}

TEST_F(SettingsTest, PasswordErrorsLeaveHostAndPathFilled) {
  struct Case {
    std::string senhaLine;
    const char* message;
  } cases[] = {
      {"senha=", "Invalid file format"},
      {"", "Invalid file format"},
      {"senha=QUJD", "Invalid file format"},
      {"senha=QUJD*REVGR0hJ", "Invalid Base64 Character"},
  };
  for (const auto& c : cases) {
    folder.write("tarmelinconf.ini", "[dados]\nhost=srv\ncaminho=/base.fdb\n" + c.senhaLine + "\n");
    // Reset before each call. Host and path are filled before the password fails, while senha
    // keeps "?", so the password output is written only on success.
    host = caminho = senha = "?";
    try {
      support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
      ADD_FAILURE() << c.senhaLine;
    } catch (const support::PasswordError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(host, "srv");
    EXPECT_EQ(caminho, "/base.fdb");
    EXPECT_EQ(senha, "?");
  }
}

// Read once at the start: what names the database is there even when the password is not, whose
// error comes where the password is taken, every time.
TEST_F(SettingsTest, ReadOnceThePasswordsErrorComesWhenItIsTaken) {
  folder.write("tarmelinconf.ini", "[dados]\nhost=srv\ncaminho=/base.fdb\nsenha=QUJD\n");
  // The database name is read even though the stored password is broken.
  const support::DatabaseSettings broken = support::readDatabaseSettings(folder.path());
  EXPECT_EQ(broken.firebirdDatabase(), "srv:/base.fdb");
  // senha() throws on the second call as well, so the error is not limited to the first use.
  for (int taken = 0; taken < 2; ++taken) {
    try {
      broken.senha();
      ADD_FAILURE() << "no error";
    } catch (const support::PasswordError& e) {
      EXPECT_STREQ(e.what(), "Invalid file format");
    }
  }

  folder.write("tarmelinconf.ini",
               "[dados]\nSQLSERVER=1\ncaminho=/base.fdb\nsenha=" + stored("s3nh@") + "\n");
  const support::DatabaseSettings good = support::readDatabaseSettings(folder.path());
  EXPECT_TRUE(good.sqlServer);
  EXPECT_EQ(good.firebirdDatabase(), "/base.fdb");  // an empty host: the bare path
  EXPECT_EQ(good.senha(), "s3nh@");
}

TEST_F(SettingsTest, MissingOrUnreadableFileFailsOnThePasswordAndIsNamed) {
  const std::string path = folder.path() + "tarmelinconf.ini";
  // The prefix every file error shares: the format error's words, then the file's path.
  const std::string named = "Invalid file format: o arquivo de configura\xE7\xE3o \"" + path + "\" ";
  struct Case {
    std::function<void()> make;
    std::string message;
  };
  // The cases run in order on the same folder: no file, then a directory at the path, then that
  // directory replaced by an empty file.
  const Case cases[] = {
      {[] {}, named + "n\xE3o existe"},
      {[&] { std::filesystem::create_directory(path); }, named + "n\xE3o p\xF4"
                                                                 "de ser lido (Not a regular file)"},
      {[&] {
         std::filesystem::remove(path);
         folder.write("tarmelinconf.ini", "");
       },
       named + "est\xE1 vazio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    c.make();
    try {
      support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
      ADD_FAILURE() << "no error";
    } catch (const support::PasswordError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Even on failure the outputs are cleared: host and path become empty and SQL Server is off,
    // rather than keeping the "?" set before.
    EXPECT_EQ(host, "");
    EXPECT_EQ(caminho, "");
    EXPECT_FALSE(sqlServer);
  }
}

// As a Windows editor saves it: UTF-8 with a byte-order mark before "[dados]".
TEST_F(SettingsTest, AByteOrderMarkIsNotPartOfTheFirstSection) {
  folder.write("tarmelinconf.ini",
               "\xEF\xBB\xBF[dados]\r\nSQLSERVER=1\r\nhost=srv\r\ncaminho=/base.fdb\r\nsenha=" +
                   stored("s3nh@") + "\r\n");
  support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
  EXPECT_TRUE(sqlServer);
  EXPECT_EQ(host, "srv");
  EXPECT_EQ(caminho, "/base.fdb");
  EXPECT_EQ(senha, "s3nh@");
}

TEST_F(SettingsTest, AFileOverTheLimitIsSaidToBeTooLarge) {
  const std::string path = folder.path() + "tarmelinconf.ini";
  folder.write("tarmelinconf.ini",
               "[dados]\r\nsenha=" + stored("x") + "\r\n" + std::string(support::kSettingsFileLimit, ';'));
  try {
    support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
    ADD_FAILURE() << "no error";
  } catch (const support::PasswordError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid file format: o arquivo de configura\xE7\xE3o \"" + path +
                                         "\" \xE9 grande demais (mais de 64 KB)");
  }
}

TEST_F(SettingsTest, MissingKeySaysWhereItGoes) {
  // Without the key file, and with the environment key cleared by the fixture, the password cannot
  // be read, and the error names where the key goes.
  std::filesystem::remove(folder.path() + "tarmelinconf.key");
  folder.write("tarmelinconf.ini", "[dados]\nsenha=" + stored("x") + "\n");
  try {
    support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
    FAIL();
  } catch (const support::PasswordError& e) {
    EXPECT_NE(std::string(e.what()).find("tarmelinconf.key"), std::string::npos);
  }
}

// What is written is what is read back, whatever blanks and quotes the values hold.
TEST_F(SettingsTest, WrittenValuesReadBackAsGiven) {
  // The key is handed over as a function, called only once writing needs it.
  const auto key = [] { return support::parsePasswordKey(kKeyText); };
  struct Case {
    std::string host, caminho, senha;
    bool sqlServer;
  };
  // Blanks at either end, quotes of both kinds, '=' and ';' inside values, an empty host or
  // password, and a byte above 0x7F must all survive the round trip.
  const Case cases[] = {
      {"", "/dados/base.fdb", "masterkey", false},
      {"srv  ", " C:\\dados\\base.gdb", "", true},
      {"\"srv\"", "'/a b/'", " s3nh@ =;\"", false},
      {"localhost/3051", "base=x;y", std::string(20, 'x') + "\xE7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caminho);
    support::writeSettingsTo(folder.path(), c.host, c.caminho, c.senha, c.sqlServer, key);
    support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(caminho, c.caminho);
    EXPECT_EQ(senha, c.senha);
    EXPECT_EQ(sqlServer, c.sqlServer);
  }
  // What is refused is refused before the key is asked for (the settings tool may make it then).
  const auto noKey = []() -> support::PasswordKey {
    ADD_FAILURE() << "the key was asked for";
    return {};
  };
  // A line break in the path is refused as an invalid argument, and a tab in the password as a
  // PasswordError, both before noKey runs.
  EXPECT_THROW(support::writeSettingsTo(folder.path(), "", "a\nb", "x", false, noKey), std::invalid_argument);
  EXPECT_THROW(support::writeSettingsTo(folder.path(), "", "/b", "tab\tsenha", false, noKey),
               support::PasswordError);
  std::filesystem::remove(folder.path() + "tarmelinconf.ini");
  // A directory where the file goes makes the write fail with a runtime_error, again without the
  // key being asked for.
  std::filesystem::create_directory(folder.path() + "tarmelinconf.ini");
  EXPECT_THROW(support::writeSettingsTo(folder.path(), "", "/b", "x", false, noKey), std::runtime_error);
}

TEST(IniFile, ASectionIsWrittenInThePlaceOfTheFirstOfItsName) {
  const std::vector<std::pair<std::string, std::string>> keys = {{"host", "srv"}, {"caminho", "/b"}};
  const std::string dados = "host=srv\r\ncaminho=/b\r\n";
  struct Case {
    std::string text, written;
  };
  // No text gets a new section. Text ending without a line break gets one before the new section,
  // and a lone byte-order mark stays in front. A first [ DADOS ] written with blanks and other
  // case is replaced in place, and a bare header gains its line break. The keys are written in the
  // order given, each ending in CRLF.
  const Case cases[] = {
      {"", "[dados]\r\n" + dados},
      {"[outra]\r\nk=v", "[outra]\r\nk=v\r\n[dados]\r\n" + dados},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBF[dados]\r\n" + dados},
      // Its old keys and comments go; the other sections, a later one of the same name, the lines
      // before the first section and the byte-order mark stay as they are.
      {"\xEF\xBB\xBF; x\n[bibliotecas]\nminha=/lib/m.so\n [ DADOS ] \r\nhost=velho\r\n; c\r\nfoo=bar\r\n"
       "[outra]\r\nk=v\r\n[dados]\r\nhost=segundo\r\n",
       "\xEF\xBB\xBF; x\n[bibliotecas]\nminha=/lib/m.so\n [ DADOS ] \r\n" + dados +
           "[outra]\r\nk=v\r\n[dados]\r\nhost=segundo\r\n"},
      {"[dados]", "[dados]\r\n" + dados},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(support::WithSection(c.text, "dados", keys), c.written);
  }
}

TEST(IniFile, WindowsRules) {
  // Windows-style reading. Keys before any section are ignored, and section and key names ignore
  // case and surrounding blanks. Values are trimmed and lose enclosing single quotes, and a
  // repeated key keeps its first value.
  const auto ini = support::IniFile::fromText(
      "host=antes da secao\r\n"
      "; comentario\r\n"
      "[ DADOS ]\r\n"
      "  Host  =  servidor  \r\n"
      "caminho='/a b/'\r\n"
      "vazio=\r\n"
      "host=segundo\r\n"
      "[outra]\r\n"
      "caminho=outro\r\n");
  EXPECT_EQ(ini.readString("dados", "HOST", "-"), "servidor");
  EXPECT_EQ(ini.readString("Dados", "caminho", "-"), "/a b/");
  EXPECT_EQ(ini.readString("dados", "vazio", "-"), "");
  EXPECT_EQ(ini.readString("outra", "caminho", "-"), "outro");
  EXPECT_EQ(ini.readString("nenhuma", "host", "-"), "-");
  using Keys = std::vector<std::pair<std::string, std::string>>;
  // readSection keeps each key's spelling and order and leaves out the repeated host.
  EXPECT_EQ(ini.readSection("Dados"), (Keys{{"Host", "servidor"}, {"caminho", "/a b/"}, {"vazio", ""}}));
  EXPECT_EQ(ini.readSection("nenhuma"), Keys{});
}

}  // namespace
