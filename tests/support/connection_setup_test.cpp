// Connection profiles kept exactly, opened for real: embedded Firebird, the Firebird server on
// loopback, and the SQL Server profile through FreeTDS with no server.
#include "support/connection_setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>

#include "support/password_cipher.h"
#include "support/query_helpers.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

namespace {

using platform::db::SqlConnection;

// Written to tarmelinconf.key by the fixture and used again to encipher the password that goes
// into the ini.
const char kKeyText[] = "000102030405060708090a0b0c0d0e0f";

TEST(ConnectionProfiles, SqlServerProfileExactly) {
  SqlConnection c;
  // The host keeps its trailing spaces in HostName, and the user name is always sa whatever is
  // passed.
  support::ConfiguraSQLServer(c, "srv  ", "Vendas", "p@ss");
  EXPECT_EQ(c.ConnectionName, "SQLServerConnection");
  EXPECT_EQ(c.DriverName, "SQLServer");
  EXPECT_EQ(c.GetDriverFunc, "getSQLDriverSQLServer");
  EXPECT_EQ(c.LibraryName, "dbexpsda.dll");
  EXPECT_EQ(c.VendorLib, "sqloledb.dll");
  EXPECT_FALSE(c.LoginPrompt);
  // The whole list is compared in order, so adding, dropping or reordering a parameter breaks
  // this.
  EXPECT_EQ(c.Params, (std::vector<std::string>{"BlobSize=-1", "HostName=srv  ", "DataBase=Vendas",
                                                "DriverName=SQLServer", "User_Name=sa", "Password=p@ss",
                                                "LongStrings=True", "EnableBCD=True", "FetchAll=True"}));
}

TEST(ConnectionProfiles, InterBaseProfileExactly) {
  SqlConnection c;
  // The stale entry shows that ConfiguraInterBase replaces Params rather than appending to them.
  c.Params = {"Stale=1"};
  support::ConfiguraInterBase(c, "srv", "C:\\dados\\base.gdb", "p@ss");
  EXPECT_EQ(c.ConnectionName, "InterBase (Core Lab)");
  EXPECT_EQ(c.DriverName, "InterBase (Core Lab)");
  EXPECT_EQ(c.GetDriverFunc, "getSQLDriverInterBase");
  EXPECT_EQ(c.LibraryName, "dbexpida.dll");
  EXPECT_EQ(c.VendorLib, "gds32.DLL");
  EXPECT_FALSE(c.LoginPrompt);
  EXPECT_EQ(c.Params,
            (std::vector<std::string>{"DriverName=InterBase (Core Lab)", "DataBase=srv:C:\\dados\\base.gdb",
                                      "RoleName=", "User_Name=SYSDBA", "Password=p@ss", "SQLDialect=3",
                                      "BlobSize=-1", "ErrorResourceFile=", "LocaleCode=0000",
                                      "InterBase (Core Lab) TransIsolation=ReadCommited", "WaitOnLocks=True",
                                      "Charset=", "CharLength=1", "EnableBCD=True", "OptimizedNumerics=True",
                                      "LongStrings=True", "UseQuoteChar=False", "FetchAll=False"}));
  // Host and path are always joined with a colon, so an empty host gives ":/dados/base.fdb" and
  // trailing spaces stay before the colon.
  struct Case {
    const char* host;
    const char* path;
    const char* line;
  } cases[] = {
      {"", "/dados/base.fdb", "DataBase=:/dados/base.fdb"},
      {"srv  ", "/x.fdb", "DataBase=srv  :/x.fdb"},
      {"localhost", "/x.fdb", "DataBase=localhost:/x.fdb"},
  };
  // c is reused, so each call must rebuild Params, with the DataBase line staying at index 1.
  for (const auto& k : cases) {
    support::ConfiguraInterBase(c, k.host, k.path, "");
    EXPECT_EQ(c.Params[1], k.line);
  }
}

// Writes the settings beside a folder and connects from them.
class ConectaBancoTest : public ::testing::Test {
 protected:
  ConectaBancoTest() {
    // Unset so every test runs with the variable absent, whatever the surrounding environment
    // holds.
    unsetenv("KESTRUM_SENHA_KEY");
    folder.write("tarmelinconf.key", kKeyText);
  }
  bool connect(const std::string& sqlServer, const std::string& host, const std::string& path,
               const std::string& password) {
    // CRLF lines under [dados], with the password enciphered by the same key that was written to
    // the key file.
    folder.write("tarmelinconf.ini",
                 "[dados]\r\nSQLSERVER=" + sqlServer + "\r\nhost=" + host + "\r\ncaminho=" + path +
                     "\r\nsenha=" + support::encipherPassword(password, support::parsePasswordKey(kKeyText)) +
                     "\r\n");
    // Failure comes back as false, with the reason in connection.lastError().
    return support::connectFromSettingsIn(connection, folder.path());
  }
  testlib::TempFolder folder;
  SqlConnection connection;
};

TEST_F(ConectaBancoTest, EmbeddedDatabaseThroughAnEmptyHost) {
  testlib::TestDatabase db;
  ASSERT_TRUE(connect("0", "", db.path(), "qualquer"));
  // Tag is 1 for SQLSERVER "0" and "" and 2 for " 1 ", so it records which profile was chosen.
  EXPECT_EQ(connection.Tag, 1);
  EXPECT_TRUE(connection.connected());
  EXPECT_EQ(connection.lastError(), "");
  auto q = support::AbreConsulta(connection, "select nome from lojas where codloja = 1");
  EXPECT_EQ(q->field(0).asString(), "Loja Centro S\xE3o Paulo");
}

TEST_F(ConectaBancoTest, WrongPathIsFalseWithTheReasonKept) {
  // An empty SQLSERVER picks the same profile as "0", as Tag 1 shows.
  EXPECT_FALSE(connect("", "", "/nao/existe/base.fdb", "x"));
  EXPECT_EQ(connection.Tag, 1);
  EXPECT_FALSE(connection.connected());
  EXPECT_NE(connection.lastError().find("/nao/existe/base.fdb"), std::string::npos) << connection.lastError();
  // After a failed open, ExecutaSQL reports false, while AbreConsulta throws.
  EXPECT_FALSE(support::ExecutaSQL(connection, "delete from os"));
  EXPECT_THROW(support::AbreConsulta(connection, "select * from os"), platform::db::DatabaseError);
}

TEST_F(ConectaBancoTest, SqlServerProfileWithNoServerFailsQuickly) {
  const auto start = std::chrono::steady_clock::now();
  // " 1 " with spaces still selects SQL Server.
  EXPECT_FALSE(connect(" 1 ", "127.0.0.1", "Vendas", "segredo-do-sa"));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  // A generous bound that still fails if the driver waits through long connect timeouts.
  EXPECT_LT(seconds, 20);
  EXPECT_EQ(connection.Tag, 2);
  EXPECT_EQ(connection.DriverName, "SQLServer");
  EXPECT_FALSE(connection.connected());
  EXPECT_NE(connection.lastError().find("FreeTDS"), std::string::npos) << connection.lastError();
  // The SQL Server password must not leak into the error text.
  EXPECT_EQ(connection.lastError().find("segredo-do-sa"), std::string::npos);

  // A query on it says why the connection did not open, also once a helper's own failure has
  // taken the connection's last error.
  const std::string why = connection.lastError();
  // The second round runs after ExisteRegistro has already failed once, and the message must still
  // carry the reason the open failed.
  for (int query = 0; query < 2; ++query) {
    EXPECT_FALSE(support::ExisteRegistro(connection, "select codos from os"));
    try {
      support::AbreConsulta(connection, "select codos from os");
      ADD_FAILURE() << "no error";
    } catch (const platform::db::DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), "Database is not connected: " + why);
    }
  }
}

TEST_F(ConectaBancoTest, SettingsErrorsPassToTheCaller) {
  folder.write("tarmelinconf.ini", "[dados]\r\nhost=x\r\n");
  // A missing senha entry raises PasswordError out of connectFromSettingsIn instead of turning
  // into false.
  EXPECT_THROW(support::connectFromSettingsIn(connection, folder.path()), support::PasswordError);
}

// The server started by scripts/firebird-server, reached through the host "localhost/<its port>".
TEST_F(ConectaBancoTest, FirebirdServerOnLoopback) {
  const std::optional<testlib::LoopbackServer> server = testlib::loopbackServer();
  if (!server) GTEST_SKIP() << "no Firebird server: run scripts/firebird-server start";
  const std::string password = server->password;
  // An empty password means the listening server is not the scripted one, so the test stops here.
  ASSERT_FALSE(password.empty()) << "a server listens, but not the one scripts/firebird-server starts";

  testlib::TestDatabase db;
  // The database file must be reachable by the server process before the connection opens it.
  ASSERT_TRUE(db.shareWithServer());
  ASSERT_TRUE(connect("0", server->host, db.path(), password)) << connection.lastError();
  // Params[1] holds host, colon and path.
  EXPECT_EQ(connection.Params[1], "DataBase=" + server->host + ":" + db.path());
  EXPECT_TRUE(support::ExecutaSQL(connection, "update os set observacao = 'via servidor' where codos = 2"));
  auto q = support::AbreConsulta(
      connection, "select observacao, valorfrete from os where codos in (1, 2) order by codos");
  // The text form uses a comma as the decimal separator.
  EXPECT_EQ(q->fieldByName("valorfrete").asString(), "25,5");
  q->next();
  EXPECT_EQ(q->fieldByName("observacao").asString(), "via servidor");
  connection.close();

  EXPECT_FALSE(connect("0", server->host, db.path(), password + "errada"));
  EXPECT_FALSE(connection.lastError().empty());
  // A rejected login must not echo the password.
  EXPECT_EQ(connection.lastError().find(password), std::string::npos);
}

class QueryHelpersTest : public ::testing::Test {
 protected:
  testlib::TestDatabase db;
  // db is declared before conn, so it is built first and outlives the connection made from it.
  std::unique_ptr<platform::db::Connection> conn = db.connect();
};

TEST_F(QueryHelpersTest, ExisteRegistro) {
  struct Case {
    const char* sql;
    bool exists;
    bool error;
  } cases[] = {
      {"select codos from os where os = 1001", true, false},
      {"select codos from os where os = 999", false, false},
      {"select * from configinterno where ISREGRANFESPECIFICA = 1 rows 1 to 1", false, false},
      {"select codos from os_inexistente", false, true},
      {"selec codos from os", false, true},
      {"", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(support::ExisteRegistro(*conn, c.sql), c.exists) << c.sql;
    // ExisteRegistro is false both for no rows and for errors; only lastError tells them apart,
    // and an empty statement counts as an error.
    EXPECT_EQ(!conn->lastError().empty(), c.error) << c.sql << ": " << conn->lastError();
  }
}

TEST_F(QueryHelpersTest, ExecutaSQLFailureLeavesTheConnectionUsable) {
  // The error names the unknown column in upper case.
  EXPECT_FALSE(support::ExecutaSQL(*conn, "update os set tabela_errada = 1"));
  EXPECT_NE(conn->lastError().find("TABELA_ERRADA"), std::string::npos) << conn->lastError();
  // Row codloja 1 already exists, so this insert fails on the duplicate key.
  EXPECT_FALSE(support::ExecutaSQL(*conn, "insert into lojas (codloja, nome) values (1, 'chave repetida')"));
  EXPECT_TRUE(support::ExecutaSQL(*conn, "update configinterno set ISREGRANFESPECIFICA = 1"));
  // A successful statement clears lastError.
  EXPECT_EQ(conn->lastError(), "");
  EXPECT_TRUE(support::ExisteRegistro(
      *conn, "select * from configinterno where ISREGRANFESPECIFICA = 1 rows 1 to 1"));

  // Inside a transaction a failed statement leaves the transaction going.
  conn->startTransaction();
  EXPECT_TRUE(support::ExecutaSQL(*conn, "delete from nfregras"));
  // The insert fails on its value, yet the delete before it and the insert after it both stay part
  // of the transaction.
  EXPECT_FALSE(support::ExecutaSQL(*conn, "insert into nfregras (codregra) values ('um')"));
  EXPECT_TRUE(support::ExecutaSQL(
      *conn, "insert into nfregras (codregra, descricao) values (1, 'Regras NotaFiscal OS')"));
  conn->commit();
  EXPECT_TRUE(support::ExisteRegistro(*conn, "select * from nfregras where codregra = 1"));
}

TEST_F(QueryHelpersTest, AbreConsulta) {
  // An empty result opens fine and is at eof at once.
  auto empty = support::AbreConsulta(*conn, "select * from os where os = 0");
  EXPECT_TRUE(empty->eof());
  auto q = support::AbreConsulta(*conn, "select codigo, descricao from produtos where codpro = 2");
  EXPECT_FALSE(q->eof());
  // fieldByName is given upper case while the select list uses lower case.
  EXPECT_EQ(q->fieldByName("CODIGO").asString(), "MED-2002");
  EXPECT_THROW(support::AbreConsulta(*conn, "select * from tabela_inexistente"), platform::db::DatabaseError);
}

}  // namespace
