/*
 * Runs SQL through ODBC for OdbcConnection. Without parameters a query executes directly on a new
 * statement; with parameters it uses the session's prepared statement for that text, bound to
 * buffers the query owns. OdbcQuery describes the result columns, fetches the first row in its
 * constructor, and reads each column into a ValueField by its field type; a result with no columns
 * ends at once. It records the session's transaction flag and generation so next() refuses to
 * fetch once that transaction has ended. Transactions turn autocommit off, and commit or rollback
 * go through the session's endTransaction.
 */
#include "platform/db/odbc/odbc_connection.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "platform/db/odbc/odbc_session.h"
#include "platform/db/value_field.h"
#include "platform/db/value_text.h"
#include "platform/text/numbers.h"

namespace platform::db {
namespace {

using odbc::check;
using odbc::Session;
using odbc::Statement;

// Chooses how a column is read: long character types become Memo, binary types Blob, and any
// unlisted type is read as Text.
FieldType typeOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return FieldType::Smallint;
    case SQL_INTEGER:
      return FieldType::Integer;
    case SQL_BIGINT:
      return FieldType::BigInt;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return FieldType::Numeric;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return FieldType::Double;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      return FieldType::Text;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return FieldType::Memo;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return FieldType::Blob;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return FieldType::Timestamp;
    default:
      return FieldType::Text;
  }
}

// The whole value of a column as bytes, read in pieces as long as the driver has more.
bool readBytes(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out) {
  out.clear();
  char buffer[8192];
  // SQL_C_CHAR output ends with a terminator that takes one byte of the buffer, so each full text
  // piece carries 8191 bytes; a binary piece carries all 8192.
  const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    check(rc, SQL_HANDLE_STMT, stmt);
    if (indicator == SQL_NULL_DATA) return false;
    // SQL_NO_TOTAL or a length past the buffer means the piece filled it and more follows;
    // otherwise indicator is the length of what remains, e.g. 3000 appends 3000 bytes.
    if (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof buffer) - terminator) {
      out.append(buffer, sizeof buffer - terminator);
      continue;
    }
    out.append(buffer, indicator);
    // SQL_SUCCESS ends the value; any other success status calls again until SQL_NO_DATA.
    if (rc == SQL_SUCCESS) break;
  }
  return true;
}

class OdbcQuery : public Query {
 public:
  OdbcQuery(std::shared_ptr<Session> session, const std::string& sql, const std::vector<Param>& params)
      : session_(std::move(session)) {
    // The transaction state is captured at open so next() can tell that a transaction active then
    // has since ended.
    session_->requireConnected();
    inTransaction_ = session_->inTransaction;
    generation_ = session_->transactionGeneration;
    try {
      // A query without parameters gets a statement of its own; a query with parameters gets the
      // session's statement for this text, marked inUse while the query holds it.
      if (params.empty()) {
        stmt_ = std::make_shared<Statement>(*session_);
        stmt_->inUse = true;
        // SQLExecDirect takes a non-const SQLCHAR pointer, so the text is copied into a
        // zero-terminated buffer.
        std::vector<SQLCHAR> text(sql.begin(), sql.end());
        text.push_back(0);
        check(SQLExecDirect(stmt_->handle(), text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt_->handle());
      } else {
        stmt_ = session_->preparedStatement(sql);
        stmt_->inUse = true;
        bind(params);
        check(SQLExecute(stmt_->handle()), SQL_HANDLE_STMT, stmt_->handle());
      }
      describe();
      if (fields_.empty()) {
        finish();
      } else {
        fetch();
      }
    } catch (...) {
      // A failed open resets the statement and clears inUse before rethrowing.
      release();
      throw;
    }
  }

  ~OdbcQuery() override { release(); }

  bool eof() const override { return eof_; }

  void next() override {
    if (eof_) return;
    // Refuses to fetch when the session is gone, or when the query was opened in a transaction
    // whose generation has changed, meaning it was committed or rolled back.
    if (!session_->connected() || (inTransaction_ && generation_ != session_->transactionGeneration))
      throw DatabaseError("The transaction of this query has ended");
    fetch();
  }

  int fieldCount() const override { return static_cast<int>(fields_.size()); }
  const Field& field(int index) const override { return fields_.at(index); }

 private:
  // The driver reads bound buffers at SQLExecute, so values and indicators live in members; both
  // vectors are sized before any binding, so element addresses stay fixed.
  void bind(const std::vector<Param>& params) {
    SQLSMALLINT expected = 0;
    check(SQLNumParams(stmt_->handle(), &expected), SQL_HANDLE_STMT, stmt_->handle());
    if (expected != static_cast<SQLSMALLINT>(params.size()))
      throw DatabaseError("The statement expects " + std::to_string(expected) + " parameter(s), " +
                          std::to_string(params.size()) + " given");
    storage_.assign(params.size(), {});
    indicators_.assign(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Param& p = params[i];
      std::string& buf = storage_[i];
      SQLLEN& ind = indicators_[i];
      SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
      SQLULEN size = 0;
      if (std::holds_alternative<std::monostate>(p)) {
        buf.assign(1, '\0');
        ind = SQL_NULL_DATA;
        size = 1;
      } else if (auto* n = std::get_if<std::int64_t>(&p)) {
        // The integer goes through as its raw eight bytes, read by the driver as SQL_C_SBIGINT.
        buf.assign(reinterpret_cast<const char*>(n), sizeof *n);
        cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, ind = sizeof *n;
      } else if (auto* f = std::get_if<double>(&p)) {
        buf.assign(reinterpret_cast<const char*>(f), sizeof *f);
        cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, ind = sizeof *f;
      } else if (auto* d = std::get_if<Decimal>(&p)) {
        // A decimal goes through as text with a point, column size 18 and its scale as digits,
        // e.g. 3.14 as "3.14" with 2 digits.
        buf = platform::text::FormatDecimal(*d, platform::text::Separator::kPoint);
        sqlType = SQL_DECIMAL, size = 18, digits = static_cast<SQLSMALLINT>(d->scale);
        ind = static_cast<SQLLEN>(buf.size());
      } else {
        buf = std::get<std::string>(p);
        // Text over 8000 bytes is declared SQL_LONGVARCHAR; column size is at least 1 even for
        // empty text.
        size = buf.empty() ? 1 : buf.size();
        sqlType = buf.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
        ind = static_cast<SQLLEN>(buf.size());
      }
      // An empty buffer gets one zero byte so its data pointer has a byte behind it; the indicator
      // still says 0.
      if (buf.empty()) buf.assign(1, '\0');
      check(SQLBindParameter(stmt_->handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType,
                             sqlType, size, digits, buf.data(), static_cast<SQLLEN>(buf.size()), &ind),
            SQL_HANDLE_STMT, stmt_->handle());
    }
  }

  void describe() {
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(stmt_->handle(), &columns), SQL_HANDLE_STMT, stmt_->handle());
    fields_.reserve(columns);
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      SQLCHAR name[256];
      SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      // Names are read into a 256-byte buffer; Text fields take the column size and Numeric fields
      // the decimal digits as scale.
      check(SQLDescribeCol(stmt_->handle(), c, name, sizeof name, &nameLength, &sqlType, &size, &digits,
                           &nullable),
            SQL_HANDLE_STMT, stmt_->handle());
      const FieldType type = typeOf(sqlType);
      fields_.emplace_back(std::string(reinterpret_cast<char*>(name)), type,
                           type == FieldType::Text ? static_cast<int>(size) : 0,
                           type == FieldType::Numeric ? digits : 0);
    }
  }

  void fetch() {
    const SQLRETURN rc = SQLFetch(stmt_->handle());
    if (rc == SQL_NO_DATA) {
      finish();
      return;
    }
    check(rc, SQL_HANDLE_STMT, stmt_->handle());
    // Columns are read in ascending order, which SQLGetData requires of many drivers.
    for (std::size_t i = 0; i < fields_.size(); ++i) readColumn(static_cast<SQLUSMALLINT>(i + 1), fields_[i]);
  }

  void readColumn(SQLUSMALLINT column, ValueField& f) {
    SQLHSTMT h = stmt_->handle();
    SQLLEN ind = 0;
    switch (f.type()) {
      case FieldType::Smallint:
      case FieldType::Integer:
      case FieldType::BigInt: {
        // Every integer width is read through SQL_C_SBIGINT.
        SQLBIGINT v = 0;
        check(SQLGetData(h, column, SQL_C_SBIGINT, &v, sizeof v, &ind), SQL_HANDLE_STMT, h);
        ind == SQL_NULL_DATA ? f.setNull() : f.setInteger(v);
        return;
      }
      case FieldType::Double: {
        double v = 0;
        check(SQLGetData(h, column, SQL_C_DOUBLE, &v, sizeof v, &ind), SQL_HANDLE_STMT, h);
        ind == SQL_NULL_DATA ? f.setNull() : f.setDouble(v);
        return;
      }
      case FieldType::Numeric: {
        std::string text;
        if (!readBytes(h, column, SQL_C_CHAR, text)) return f.setNull();
        Decimal d;
        if (platform::text::ParseDecimal(
                text,
                {.spaces = platform::text::Spaces::kNone, .separator = platform::text::Separator::kPoint},
                &d) != platform::text::ParseResult::kOk) {
          // Some drivers deliver a numeric in exponent form: go through its double value.
          double v = 0;
          auto res = std::from_chars(text.data(), text.data() + text.size(), v);
          if (res.ec != std::errc() || res.ptr != text.data() + text.size())
            throw DatabaseError("'" + text + "' is not a valid BCD value");
          d = doubleToDecimal(v);
        }
        // Stored as the unscaled integer that decimalAtScale gives at the field's scale.
        f.setInteger(decimalAtScale(d, f.scale()).unscaled);
        return;
      }
      case FieldType::Date:
      case FieldType::Time:
      case FieldType::Timestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(h, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT, h);
        if (ind == SQL_NULL_DATA) return f.setNull();
        DateTime d;
        d.year = ts.year, d.month = ts.month, d.day = ts.day;
        d.hour = ts.hour, d.minute = ts.minute, d.second = ts.second;
        // ODBC gives the fraction in nanoseconds; dividing by 100000 gives ten-thousandths, e.g.
        // 500000000 becomes 5000.
        d.fraction = static_cast<int>(ts.fraction / 100000);
        // A time-only value is placed on 1899-12-30, as on Firebird.
        if (f.type() == FieldType::Time) d.year = 1899, d.month = 12, d.day = 30;
        f.setDateTime(d);
        return;
      }
      case FieldType::Blob: {
        std::string bytes;
        readBytes(h, column, SQL_C_BINARY, bytes) ? f.setText(std::move(bytes)) : f.setNull();
        return;
      }
      default: {
        std::string text;
        readBytes(h, column, SQL_C_CHAR, text) ? f.setText(std::move(text)) : f.setNull();
        return;
      }
    }
  }

  // At the end of the rows the fields become null and the statement is reset and marked free, but
  // the query keeps it until release.
  void finish() {
    eof_ = true;
    for (auto& f : fields_) f.setNull();
    if (stmt_) {
      stmt_->reset();
      stmt_->inUse = false;
    }
  }

  // noexcept because the destructor calls it; it resets and frees the statement, then drops this
  // query's reference.
  void release() noexcept {
    if (!stmt_) return;
    stmt_->reset();
    stmt_->inUse = false;
    stmt_.reset();
  }

  std::shared_ptr<Session> session_;
  std::shared_ptr<Statement> stmt_;
  std::vector<ValueField> fields_;
  std::vector<std::string> storage_;
  std::vector<SQLLEN> indicators_;
  bool inTransaction_ = false;
  unsigned generation_ = 0;
  bool eof_ = false;
};

}  // namespace

OdbcConnection::OdbcConnection(const std::string& connectionString, int loginTimeoutSeconds)
    : session_(std::make_shared<Session>(connectionString, loginTimeoutSeconds)) {}

OdbcConnection::~OdbcConnection() {
  close();
}

bool OdbcConnection::connected() const {
  return session_ && session_->connected();
}

std::unique_ptr<Query> OdbcConnection::openQuery(const std::string& sql, const std::vector<Param>& params) {
  return std::make_unique<OdbcQuery>(session_, sql, params);
}

// A temporary statement of its own, freed when stmt leaves scope; no result is read.
void OdbcConnection::execute(const std::string& sql) {
  session_->requireConnected();
  Statement stmt(*session_);
  std::vector<SQLCHAR> text(sql.begin(), sql.end());
  text.push_back(0);
  check(SQLExecDirect(stmt.handle(), text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt.handle());
}

void OdbcConnection::startTransaction() {
  session_->requireConnected();
  // Autocommit goes off before the flag is set, so a failure in setAutocommit leaves no
  // transaction marked active.
  if (session_->inTransaction) throw DatabaseError("A transaction is already active");
  session_->setAutocommit(false);
  session_->inTransaction = true;
}

void OdbcConnection::commit() {
  if (!connected() || !session_->inTransaction) throw DatabaseError("No transaction is active");
  session_->endTransaction(true);
}

void OdbcConnection::rollback() {
  if (!connected() || !session_->inTransaction) throw DatabaseError("No transaction is active");
  session_->endTransaction(false);
}

bool OdbcConnection::inTransaction() const {
  return connected() && session_->inTransaction;
}

void OdbcConnection::close() {
  if (session_) session_->disconnect();
}

void OdbcConnection::clearStatementCache() {
  if (session_) session_->clearCache();
}

std::size_t OdbcConnection::cachedStatementCount() const {
  return session_ ? session_->cacheSize() : 0;
}

// Wraps a value in braces for an ODBC connection string, doubling each closing brace, e.g. a}b
// becomes {a}}b}.
std::string odbcBraced(std::string_view value) {
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace platform::db
