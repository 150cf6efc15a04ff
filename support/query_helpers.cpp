/*
 * Runs SQL on a connection. One helper returns the open query and lets errors through; the other
 * two catch errors, return false and keep the message as the connection's last error.
 */
#include "support/query_helpers.h"

namespace support {

std::unique_ptr<platform::db::Query> AbreConsulta(platform::db::Connection& connection,
                                                  const std::string& sql) {
  return connection.openQuery(sql);
}

bool ExecutaSQL(platform::db::Connection& connection, const std::string& sql) {
  try {
    connection.execute(sql);
    // Cleared so that an earlier failure's message is not taken for this call's.
    connection.setLastError({});
    return true;
  } catch (const std::exception& e) {
    connection.setLastError(e.what());
    return false;
  }
}

bool ExisteRegistro(platform::db::Connection& connection, const std::string& sql) {
  try {
    const bool found = !connection.openQuery(sql)->eof();
    connection.setLastError({});
    return found;
  } catch (const std::exception& e) {
    connection.setLastError(e.what());
    return false;
  }
}

}  // namespace support
