/*
 * Wraps the ODBC environment, connection and statement handles in Session and Statement, and turns
 * failed calls into DatabaseError through check() and diagnostics(). The Session constructor
 * allocates the environment, asks for ODBC 3 behaviour, allocates the connection handle and
 * connects without prompting; on any failure it frees what it had allocated and rethrows.
 * preparedStatement() keeps prepared statements in the session's cache by SQL text. disconnect()
 * frees the connection handle together with its statements, and from then on Statement's
 * destructor and reset() leave their handles alone.
 */
#include "platform/db/odbc/odbc_session.h"

#include <cstring>
#include <vector>

namespace platform::db::odbc {

// Reads records numbered from 1 until SQLGetDiagRec stops succeeding. A record equal to the last
// line collected is skipped, so a message repeated back to back appears once.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::string text;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLCHAR message[2048];
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, i, state, &native, message, sizeof message, &length);
    if (!SQL_SUCCEEDED(rc)) break;
    const std::string line = reinterpret_cast<const char*>(message);
    if (text == line || text.ends_with("\n" + line)) continue;  // drivers repeat a record
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text.empty() ? "Unknown database error" : text;
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
  // SQL_NO_DATA passes, so a fetch past the last row, or an UPDATE that touches no row, does not
  // throw.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  throw DatabaseError(diagnostics(handleType, handle));
}

Statement::Statement(Session& session) : session_(session) {
  session.requireConnected();
  // The connection check comes first, so a disconnected session gives "Database is not connected"
  // instead of a driver manager error.
  check(SQLAllocHandle(SQL_HANDLE_STMT, session.dbc(), &handle_), SQL_HANDLE_DBC, session.dbc());
}

Statement::~Statement() {
  // Once disconnect() has freed the connection handle, its statements are already gone, so they
  // are not freed a second time.
  if (handle_ != SQL_NULL_HSTMT && session_.connected()) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

void Statement::reset() {
  if (!session_.connected()) return;
  // SQL_CLOSE ends a pending result set and SQL_RESET_PARAMS drops the bindings; the prepared text
  // stays, so a cached handle can run again.
  SQLFreeStmt(handle_, SQL_CLOSE);
  SQLFreeStmt(handle_, SQL_RESET_PARAMS);
}

Session::Session(const std::string& connectionString, int loginTimeoutSeconds) {
  try {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
      throw DatabaseError("Cannot allocate an ODBC environment");
    check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env_);
    check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_);
    // A zero or negative timeout leaves the driver's default, and the result of setting it is not
    // checked.
    if (loginTimeoutSeconds > 0)
      SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
    std::vector<SQLCHAR> in(connectionString.begin(), connectionString.end());
    in.push_back(0);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnect(dbc_, nullptr, in.data(), SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    // Both buffers may hold the password.
    std::memset(in.data(), 0, in.size());
    std::memset(out, 0, sizeof out);
    if (!SQL_SUCCEEDED(rc)) {
      // The diagnostics belong to dbc_, so they are read before the handle is freed.
      std::string text = diagnostics(SQL_HANDLE_DBC, dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
      dbc_ = SQL_NULL_HDBC;
      throw DatabaseError(text);
    }
  } catch (...) {
    // Also reached by the rethrow from the failed connect, where dbc_ is already null, so only the
    // environment is freed there.
    if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    env_ = SQL_NULL_HENV;
    throw;
  }
}

Session::~Session() {
  disconnect();
  if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void Session::disconnect() {
  if (dbc_ == SQL_NULL_HDBC) return;
  clearCache();
  if (inTransaction) {
    // The result is not checked because the handle is freed right after. transactionGeneration
    // still changes, as it does for any other end of a transaction.
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    inTransaction = false;
    ++transactionGeneration;
  }
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);  // also frees statements still held by open queries
  dbc_ = SQL_NULL_HDBC;
}

void Session::requireConnected() const {
  if (dbc_ == SQL_NULL_HDBC) throw DatabaseError("Database is not connected");
}

void Session::setAutocommit(bool on) {
  check(
      SQLSetConnectAttr(
          dbc_, SQL_ATTR_AUTOCOMMIT,
          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0),
      SQL_HANDLE_DBC, dbc_);
}

void Session::endTransaction(bool commit) {
  // If SQLEndTran fails, check() throws before the flag is cleared, so the session still counts as
  // in a transaction and autocommit stays off.
  check(SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, dbc_);
  inTransaction = false;
  ++transactionGeneration;
  setAutocommit(true);
}

std::shared_ptr<Statement> Session::preparedStatement(const std::string& sql) {
  // The lambda runs only on a cache miss or when the kept statement is in use. A failing
  // SQLPrepare throws before anything is stored, and the shared_ptr then frees the new handle.
  return cache_.take(sql, [&] {
    auto stmt = std::make_shared<Statement>(*this);
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    check(SQLPrepare(stmt->handle(), text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt->handle());
    return stmt;
  });
}

}  // namespace platform::db::odbc
