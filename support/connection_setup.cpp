/*
 * Fills a SqlConnection with one of two fixed driver profiles and opens it from stored settings.
 * connectWith picks the profile from settings.sqlServer, stamps Tag, opens the connection and
 * records the outcome in the connection's last error. connectFromSettingsIn and ConectaBanco only
 * supply the settings.
 */
#include "support/connection_setup.h"

#include "support/general.h"
#include "support/settings.h"

namespace support {

using platform::db::SqlConnection;

void ConfiguraSQLServer(SqlConnection& connection, const std::string& host, const std::string& caminho,
                        const std::string& senha) {
  connection.close();  // an open connection would no longer match its profile
  connection.ConnectionName = "SQLServerConnection";
  connection.DriverName = "SQLServer";
  connection.GetDriverFunc = "getSQLDriverSQLServer";
  connection.LibraryName = "dbexpsda.dll";
  connection.VendorLib = "sqloledb.dll";
  connection.LoginPrompt = false;
  connection.Params.clear();
  connection.Params = {
      "BlobSize=-1",       "HostName=" + host, "DataBase=" + caminho, "DriverName=SQLServer", "User_Name=sa",
      "Password=" + senha, "LongStrings=True", "EnableBCD=True",      "FetchAll=True",
  };
}

void ConfiguraInterBase(SqlConnection& connection, const std::string& host, const std::string& caminho,
                        const std::string& senha) {
  connection.close();
  connection.ConnectionName = "InterBase (Core Lab)";
  connection.DriverName = "InterBase (Core Lab)";
  connection.GetDriverFunc = "getSQLDriverInterBase";
  connection.LibraryName = "dbexpida.dll";
  connection.VendorLib = "gds32.DLL";
  connection.LoginPrompt = false;
  connection.Params.clear();
  connection.Params = {
      "DriverName=InterBase (Core Lab)",
      "DataBase=" + host + ":" + caminho,
      "RoleName=",
      "User_Name=SYSDBA",
      "Password=" + senha,
      "SQLDialect=3",
      "BlobSize=-1",
      "ErrorResourceFile=",
      "LocaleCode=0000",
      "InterBase (Core Lab) TransIsolation=ReadCommited",
      "WaitOnLocks=True",
      "Charset=",
      "CharLength=1",
      "EnableBCD=True",
      "OptimizedNumerics=True",
      "LongStrings=True",
      "UseQuoteChar=False",
      "FetchAll=False",
  };
}

bool connectWith(SqlConnection& connection, const DatabaseSettings& settings) {
  if (settings.sqlServer) {
    // senha() runs before the try block, so a failure to obtain the password propagates to the
    // caller instead of returning false.
    ConfiguraSQLServer(connection, settings.host, settings.caminho, settings.senha());
    connection.Tag = 2;
  } else {
    ConfiguraInterBase(connection, settings.host, settings.caminho, settings.senha());
    connection.Tag = 1;
  }
  try {
    // Only failures of open are caught here. A successful open clears any earlier error, so
    // lastError always describes this attempt.
    connection.open();
    connection.setLastError({});
    return true;
  } catch (const std::exception& e) {
    connection.setLastError(e.what());
    return false;
  }
}

bool connectFromSettingsIn(SqlConnection& connection, const std::string& folder) {
  return connectWith(connection, readDatabaseSettings(folder));
}

// Uses the settings in the application folder; errors while reading them propagate to the caller.
bool ConectaBanco(SqlConnection& connection) {
  return connectFromSettingsIn(connection, PastaAplicacao());
}

}  // namespace support
