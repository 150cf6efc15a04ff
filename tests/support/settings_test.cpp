// Reading "tarmelinconf.ini": keys, server choice, values as read, and the password's errors.
#include "support/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/ini_file.h"
#include "support/password_cipher.h"
#include "tests/testlib/temp_folder.h"

namespace {

const char kKeyText[] = "000102030405060708090a0b0c0d0e0f";

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    unsetenv("KESTRUM_SENHA_KEY");
    folder.write("tarmelinconf.key", kKeyText);
  }
  std::string stored(const std::string& password) {
    return support::encipherPassword(password, support::parsePasswordKey(kKeyText));
  }
  testlib::TempFolder folder;
  std::string host = "?", caminho = "?", senha = "?";
  bool sqlServer = true;
};

TEST_F(SettingsTest, ServerChoiceAndValuesAsRead) {
  struct Case {
    std::string sqlServerLine;
    bool sqlServer;
  } cases[] = {
      {"SQLSERVER=1", true},   {"SQLSERVER= 1 ", true},   {"SQLSERVER=\" 1 \"", true}, {"sqlserver=1", true},
      {"SQLSERVER=01", false}, {"SQLSERVER=true", false}, {"SQLSERVER=", false},       {"", false},
  };
  for (const auto& c : cases) {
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
  const support::DatabaseSettings broken = support::readDatabaseSettings(folder.path());
  EXPECT_EQ(broken.firebirdDatabase(), "srv:/base.fdb");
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
  for (const bool isFolder : {false, true}) {
    if (isFolder) std::filesystem::create_directory(path);
    try {
      support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
      ADD_FAILURE() << "no error";
    } catch (const support::PasswordError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid file format: o arquivo de configura\xE7\xE3o \"" + path +
                                           "\" n\xE3o existe ou n\xE3o p\xF4"
                                           "de ser lido");
    }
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
  std::filesystem::remove(folder.path() + "tarmelinconf.key");
  folder.write("tarmelinconf.ini", "[dados]\nsenha=" + stored("x") + "\n");
  try {
    support::readSettingsFrom(folder.path(), host, caminho, senha, sqlServer);
    FAIL();
  } catch (const support::PasswordError& e) {
    EXPECT_NE(std::string(e.what()).find("tarmelinconf.key"), std::string::npos);
  }
}

TEST(IniFile, WindowsRules) {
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
  EXPECT_EQ(ini.readSection("Dados"), (Keys{{"Host", "servidor"}, {"caminho", "/a b/"}, {"vazio", ""}}));
  EXPECT_EQ(ini.readSection("nenhuma"), Keys{});
}

}  // namespace
