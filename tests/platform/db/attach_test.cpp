// Opening a Firebird database by name: the name the engine gets, and what a name that cannot be
// opened says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/db/firebird/firebird_connection.h"

namespace {

using platform::db::DatabaseError;
using platform::db::FirebirdConnection;

// The open must throw, and the message must name the path so the user sees which file could not be
// opened.
TEST(FirebirdAttach, WrongPathFailsWithTheServersText) {
  try {
    FirebirdConnection c("/nao/existe/base.fdb", "SYSDBA", "", "", 3, "WIN1252");
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("/nao/existe/base.fdb"), std::string::npos) << e.what();
  }
}

TEST(FirebirdAttach, EmptyHostMeansTheBarePath) {
  // A leading colon with no host is dropped, leaving a bare local path. A named host, localhost
  // included, keeps its prefix and the rest stays untouched, backslashes too.
  EXPECT_EQ(platform::db::firebirdAttachName(":/dados/base.fdb"), "/dados/base.fdb");
  EXPECT_EQ(platform::db::firebirdAttachName("srv:C:\\dados\\base.gdb"), "srv:C:\\dados\\base.gdb");
  EXPECT_EQ(platform::db::firebirdAttachName("localhost:/x.fdb"), "localhost:/x.fdb");
}

TEST(FirebirdAttach, ADatabaseThatIsAFolderOrADeviceSaysSo) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {folder, "The database \"" + folder + "\" is a folder, not a database file"},
      {"/dev/null", "The database \"/dev/null\" is a device, not a database file"},
  };
  for (const auto& c : cases) {
    try {
      FirebirdConnection connection(c.path, "SYSDBA", "", "", 3, "WIN1252");
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
      ADD_FAILURE() << c.path << " opened";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
