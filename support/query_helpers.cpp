#include "support/query_helpers.h"

namespace support {

std::unique_ptr<platform::db::Query> AbreConsulta(platform::db::Connection& connection,
                                                  const std::string& sql,
                                                  const std::vector<platform::db::Param>& params) {
  return connection.openQuery(sql, params);
}

bool ExecutaSQL(platform::db::Connection& connection, const std::string& sql) {
  try {
    connection.execute(sql);
    connection.setLastError({});
    return true;
  } catch (const std::exception& e) {
    connection.setLastError(e.what());
    return false;
  }
}

bool ExisteRegistro(platform::db::Connection& connection, const std::string& sql,
                    const std::vector<platform::db::Param>& params) {
  try {
    const bool found = !connection.openQuery(sql, params)->eof();
    connection.setLastError({});
    return found;
  } catch (const std::exception& e) {
    connection.setLastError(e.what());
    return false;
  }
}

}  // namespace support
