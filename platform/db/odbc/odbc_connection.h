#pragma once
// Connection through an ODBC driver manager (unixODBC) from a connection string.
//
// Without an explicit transaction the driver commits every statement on its own (autocommit).
// Statements with '?' parameters are prepared once and kept by their SQL text. Text goes through
// the narrow (single-byte) interface unchanged.

#include <memory>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace platform::db {

namespace odbc {
class Session;
}

class OdbcConnection : public Connection {
 public:
  // Connects at once; throws DatabaseError with the driver's text when that fails.
  explicit OdbcConnection(const std::string& connectionString, int loginTimeoutSeconds = 15);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  bool connected() const override;
  std::unique_ptr<Query> openQuery(const std::string& sql, const std::vector<Param>& params = {}) override;
  void execute(const std::string& sql) override;
  void startTransaction() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;

  // Rolls back an explicit transaction still open and disconnects. Open queries stay safe to release.
  void close();
  void clearStatementCache();
  std::size_t cachedStatementCount() const;

 private:
  std::shared_ptr<odbc::Session> session_;
};

// A value for a connection string attribute: in braces, a closing brace doubled, so that no value
// can end its attribute early or add another.
std::string odbcBraced(std::string_view value);

}  // namespace platform::db
