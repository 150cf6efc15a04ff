// The configurable connection: translation of its parameter lines for the real driver.
#include "platform/db/sql_connection.h"

#include <gtest/gtest.h>

#include "tests/testlib/test_database.h"

namespace {

using platform::db::DatabaseError;
using platform::db::SqlConnection;

TEST(SqlConnection, InterBaseParametersOpenTheEmbeddedFile) {
  testlib::TestDatabase db;
  SqlConnection c;
  c.DriverName = "InterBase (Core Lab)";
  // The parameter names differ in case from those looked up below, two lines have empty values,
  // and DataBase puts a ':' before the path. The test expects open to succeed with all of these.
  c.Params = {"DataBase=:" + db.path(), "user_name=SYSDBA", "Password=", "SQLDialect=3", "Charset="};
  // Lookup by name ignores case, so USER_NAME finds the user_name line. A name with no line gives
  // an empty string, not an error.
  EXPECT_EQ(c.paramValue("USER_NAME"), "SYSDBA");
  EXPECT_EQ(c.paramValue("Nenhum"), "");
  EXPECT_FALSE(c.connected());
  // Before open, a query raises DatabaseError; the connection does not open itself on demand.
  EXPECT_THROW(c.openQuery("select 1 from rdb$database"), DatabaseError);
  c.open();
  EXPECT_TRUE(c.connected());
  c.open();  // already open: nothing happens
  c.startTransaction();
  EXPECT_TRUE(c.inTransaction());
  c.execute("update lojas set nome = 'S\xE3o' where codloja = 1");
  c.commit();
  // A new query after commit reads back the same bytes that the update wrote, with the Charset
  // line left empty.
  EXPECT_EQ(c.openQuery("select nome from lojas where codloja = 1")->field(0).asString(), "S\xE3o");
  c.close();
  EXPECT_FALSE(c.connected());
  // After close, execute fails in the same way as a query before open.
  EXPECT_THROW(c.execute("delete from os"), DatabaseError);
}

TEST(SqlConnection, CharsetLineIsHonoured) {
  testlib::TestDatabase db;
  SqlConnection c;
  c.DriverName = "InterBase (Core Lab)";
  c.Params = {"DataBase=" + db.path(), "User_Name=SYSDBA", "Charset=UTF8"};
  c.open();
  // The same stored letter arrives in the connection's character set.
  EXPECT_EQ(c.openQuery("select nome from lojas where codloja = 1")->field(0).asString(),
            "Loja Centro S\xC3\xA3o Paulo");
}

TEST(SqlConnection, UnknownDriverIsAnError) {
  SqlConnection c;
  c.DriverName = "Oracle";
  try {
    c.open();
    FAIL();
  } catch (const DatabaseError& e) {
    // The message has to name the driver that was asked for.
    EXPECT_NE(std::string(e.what()).find("Oracle"), std::string::npos);
  }
}

}  // namespace
