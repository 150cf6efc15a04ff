// The settings and key files are found beside the running executable. This program is built into
// a folder of its own and holds one test, so nothing else reads or writes these files meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/connection_setup.h"
#include "support/password_cipher.h"
#include "support/settings.h"
#include "tests/testlib/test_database.h"

namespace {

TEST(BesideExecutable, LeConfiguracaoAndConectaBanco) {
  unsetenv("KESTRUM_SENHA_KEY");
  const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  testlib::TestDatabase db;
  const auto key = support::parsePasswordKey("00112233445566778899aabbccddeeff");
  std::ofstream(folder + "tarmelinconf.key") << "00112233445566778899AABBCCDDEEFF\n";
  std::ofstream(folder + "tarmelinconf.ini", std::ios::binary)
      << "[dados]\r\nSQLSERVER=0\r\nhost=\r\ncaminho=" << db.path()
      << "\r\nsenha=" << support::encipherPassword("masterkey", key) << "\r\n";

  std::string host = "?", caminho, senha;
  bool sqlServer = true;
  support::LeConfiguracao(host, caminho, senha, sqlServer);
  EXPECT_EQ(host, "");
  EXPECT_EQ(caminho, db.path());
  EXPECT_EQ(senha, "masterkey");
  EXPECT_FALSE(sqlServer);

  platform::db::SqlConnection dbxDB;
  EXPECT_TRUE(support::ConectaBanco(dbxDB)) << dbxDB.lastError();
  EXPECT_EQ(dbxDB.Tag, 1);
  EXPECT_EQ(dbxDB.openQuery("select count(*) from ositenspro")->field(0).asInteger(), 9);

  std::filesystem::remove(folder + "tarmelinconf.ini");
  std::filesystem::remove(folder + "tarmelinconf.key");
}

}  // namespace
