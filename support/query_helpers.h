#pragma once
// The three helpers through which the system's own SQL runs. The SQL text is used as given: the
// callers build it with the values already inserted.

#include <memory>
#include <string>

#include "platform/db/connection.h"

namespace support {

// An open query on its first row (at end of data when there is none); the caller owns it. Errors
// of the database pass to the caller.
std::unique_ptr<platform::db::Query> AbreConsulta(platform::db::Connection& connection,
                                                  const std::string& sql);

// Runs the statement directly. False when it failed: the reason is then the connection's
// lastError() (emptied by a success), and the connection stays usable.
bool ExecutaSQL(platform::db::Connection& connection, const std::string& sql);

// True when the query opened and yields at least one row. A query that fails to open is False,
// with its reason in the connection's lastError().
bool ExisteRegistro(platform::db::Connection& connection, const std::string& sql);

}  // namespace support
