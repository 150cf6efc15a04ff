#pragma once
// Internals of the ODBC driver: environment, connection, statement cache, diagnostics.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/statement_cache.h"

namespace platform::db::odbc {

// The diagnostic messages of a handle, joined by line breaks.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
// Throws DatabaseError with the handle's diagnostics unless rc is a success (or no data).
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

class Session;

// A statement handle; prepared when it serves a text with parameters.
class Statement {
 public:
  explicit Statement(Session& session);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle() const { return handle_; }
  bool inUse = false;
  // Closes an open cursor and forgets bound parameters, so the handle can run again.
  void reset();

 private:
  Session& session_;
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

class Session {
 public:
  Session(const std::string& connectionString, int loginTimeoutSeconds);
  ~Session();

  bool connected() const { return dbc_ != SQL_NULL_HDBC; }
  SQLHDBC dbc() const { return dbc_; }
  void disconnect();
  void requireConnected() const;

  bool inTransaction = false;
  unsigned transactionGeneration = 0;
  void setAutocommit(bool on);
  void endTransaction(bool commit);

  std::shared_ptr<Statement> preparedStatement(const std::string& sql);
  void clearCache() { cache_.clear(); }
  std::size_t cacheSize() const { return cache_.size(); }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  StatementCache<Statement> cache_{128};
};

}  // namespace platform::db::odbc
