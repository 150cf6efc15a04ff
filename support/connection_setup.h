#pragma once
// Setting the configurable connection up for one of the two servers, and opening it from the
// settings file.

#include <string>
#include <vector>

#include "platform/db/sql_connection.h"
#include "support/settings.h"

namespace support {

// The SQL Server profile: names, libraries, login prompt off and exactly nine parameter lines.
// Does not open the connection.
void ConfiguraSQLServer(platform::db::SqlConnection& connection, const std::string& host,
                        const std::string& caminho, const std::string& senha);

// The InterBase profile: names, libraries, login prompt off and exactly eighteen parameter lines.
// Does not open the connection.
void ConfiguraInterBase(platform::db::SqlConnection& connection, const std::string& host,
                        const std::string& caminho, const std::string& senha);

// Reads the settings (its errors pass to the caller), sets the connection up for the server they
// choose (tag 2 SQL Server, 1 InterBase) and opens it. False when opening fails; the reason is
// then the connection's lastError().
bool ConectaBanco(platform::db::SqlConnection& connection);

// The same with the settings of the given folder (ending with "/").
bool connectFromSettingsIn(platform::db::SqlConnection& connection, const std::string& folder);

// The same with settings already read; a password that could not be deciphered raises its error.
bool connectWith(platform::db::SqlConnection& connection, const DatabaseSettings& settings);

}  // namespace support
