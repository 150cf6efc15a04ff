/*
 * Turns the profile's DriverName and Params lines into a real Firebird or ODBC connection when
 * open() runs, then forwards every operation to it. open() drops a real connection that is no
 * longer connected and remembers the text of a failed attempt. real() puts that text into the
 * error that any later operation throws. connected() and inTransaction() answer false, without
 * throwing, when there is no real connection.
 */
#include "platform/db/sql_connection.h"

#include "platform/db/firebird/firebird_connection.h"
#include "platform/db/odbc/odbc_connection.h"
#include "platform/db/value_text.h"
#include "platform/text/letter_case.h"

namespace platform::db {
namespace {

// Driver and parameter names compare as the platform compares them: ASCII letters only.
bool sameText(std::string_view a, std::string_view b) {
  return text::SameIgnoringCase(a, b, text::Letters::kAscii);
}

bool isFirebirdDriver(std::string_view name) {
  // Any of the three names, in any ASCII letter case, selects the Firebird client.
  return sameText(name, "InterBase (Core Lab)") || sameText(name, "InterBase") || sameText(name, "Firebird");
}

}  // namespace

SqlConnection::SqlConnection() = default;

SqlConnection::~SqlConnection() = default;

std::string SqlConnection::paramValue(std::string_view name) const {
  // Lines without '=' are skipped and the first matching name wins. Only the first '=' splits a
  // line, so "Password=a=b" gives "a=b".
  for (const std::string& line : Params) {
    const auto eq = line.find('=');
    if (eq != std::string::npos && sameText(std::string_view(line).substr(0, eq), name))
      return line.substr(eq + 1);
  }
  return {};
}

void SqlConnection::open() {
  if (connected()) return;
  // Drops a real connection that exists but reports itself disconnected before a new one is made.
  real_.reset();
  openError_.clear();
  try {
    openReal();
  } catch (const std::exception& e) {
    openError_ = e.what();
    throw;
  }
}

void SqlConnection::openReal() {
  if (isFirebirdDriver(DriverName)) {
    const std::string dialect = paramValue("SQLDialect");
    const std::string charset = paramValue("Charset");
    // An empty SQLDialect means dialect 3 and an empty Charset means WIN1252. DataBase goes
    // through firebirdAttachName before the client gets it.
    real_ = std::make_unique<FirebirdConnection>(
        firebirdAttachName(paramValue("DataBase")), paramValue("User_Name"), paramValue("Password"),
        paramValue("RoleName"), dialect.empty() ? 3 : static_cast<int>(textToInteger(dialect)),
        charset.empty() ? "WIN1252" : charset);
  } else if (sameText(DriverName, "SQLServer")) {
    // Each value is braced, so a password such as a}b becomes PWD={a}}b} and cannot close its
    // attribute or add another.
    std::string text = "Driver={FreeTDS};Server=" + odbcBraced(paramValue("HostName")) +
                       ";Database=" + odbcBraced(paramValue("DataBase")) +
                       ";UID=" + odbcBraced(paramValue("User_Name")) +
                       ";PWD=" + odbcBraced(paramValue("Password")) + ";ClientCharset={CP1252};";
    // The text holds the password, so it is overwritten with zero bytes whether the connection
    // opens or throws.
    try {
      real_ = std::make_unique<OdbcConnection>(text);
    } catch (...) {
      text.assign(text.size(), '\0');
      throw;
    }
    text.assign(text.size(), '\0');
  } else {
    throw DatabaseError("Unknown database driver: " + DriverName);
  }
}

void SqlConnection::close() {
  // Also forgets the open error, so later calls report a plain "Database is not connected".
  real_.reset();
  openError_.clear();
}

bool SqlConnection::connected() const {
  return real_ && real_->connected();
}

Connection& SqlConnection::real() const {
  // A query on a connection whose opening failed says why it did not open.
  if (!real_)
    throw DatabaseError(openError_.empty() ? std::string("Database is not connected")
                                           : "Database is not connected: " + openError_);
  return *real_;
}

std::unique_ptr<Query> SqlConnection::openQuery(const std::string& sql, const std::vector<Param>& params) {
  return real().openQuery(sql, params);
}

void SqlConnection::execute(const std::string& sql) {
  real().execute(sql);
}

std::unique_ptr<ShapeStatement> SqlConnection::prepareShape(const StatementShape& shape) {
  return real().prepareShape(shape);
}

void SqlConnection::startTransaction() {
  real().startTransaction();
}
void SqlConnection::commit() {
  real().commit();
}
void SqlConnection::rollback() {
  real().rollback();
}
bool SqlConnection::inTransaction() const {
  // Without a real connection there is no transaction, and no exception is thrown.
  return real_ && real_->inTransaction();
}

}  // namespace platform::db
