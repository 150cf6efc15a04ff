#pragma once
// Database access: an abstract connection with forward-only queries.
//
// One Connection object can be shared between the host program and the tax library: the library
// only runs statements on it and never opens, configures, commits or closes it.
//
// Text is Windows-1252 bytes in std::string; connections are opened with a charset that passes
// bytes unchanged (WIN1252 / NONE on Firebird, CP1252 on the ODBC side).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/rounding.h"

namespace platform::db {

// Any failure reported by the database or the driver. The message is the server's own text.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Asking a query for a field it does not have. The message names the field.
class FieldNotFound : public DatabaseError {
 public:
  explicit FieldNotFound(std::string_view name);
};

enum class FieldType {
  Smallint,  // 16-bit integer
  Integer,   // 32-bit integer
  BigInt,    // 64-bit integer
  Numeric,   // exact fixed point NUMERIC/DECIMAL, see scale()
  Double,    // FLOAT / DOUBLE PRECISION
  Text,      // CHAR / VARCHAR
  Memo,      // BLOB SUB_TYPE TEXT and other long text
  Date,
  Time,
  Timestamp,
  Blob,  // binary blob
};

// An exact decimal: value = unscaled / 10^scale.
using Decimal = platform::text::Decimal;

// A parameter bound to a '?' marker of a prepared statement.
using Param = std::variant<std::monostate, std::int64_t, double, std::string, Decimal>;

struct Literal;
struct StatementShape;

// A statement shape (statement_shape.h) prepared once to run the texts of that shape.
class ShapeStatement {
 public:
  virtual ~ShapeStatement() = default;
  // Runs the statement with the literals of one text of this shape bound, in the connection's
  // transaction (or one of its own, committed at once, when none is active). Returns false, having
  // run nothing, when a value could be read otherwise than the server reads it written in the text;
  // throws DatabaseError when the server refuses the statement.
  virtual bool execute(const std::vector<Literal>& literals) = 0;
};

// One column of the current row of a Query.
class Field {
 public:
  virtual ~Field() = default;

  virtual const std::string& name() const = 0;
  virtual FieldType type() const = 0;
  // Declared size in characters for Text, 0 otherwise.
  virtual int size() const = 0;
  // Decimal places for Numeric, 0 otherwise.
  virtual int scale() const = 0;

  virtual bool isNull() const = 0;
  // The value as the platform shows it: integers plainly, non-integers with a decimal comma,
  // null as the empty text.
  virtual std::string asString() const = 0;
  // Null reads as 0. Non-integers are rounded to the nearest integer.
  virtual std::int64_t asInteger() const = 0;
  // Null reads as 0.
  virtual double asDouble() const = 0;
  // Exact value of a Numeric (or integer) field; Double fields are converted.
  virtual Decimal asDecimal() const = 0;
};

// A forward-only result set, opened on its first row.
class Query {
 public:
  virtual ~Query() = default;

  // True once the cursor has moved past the last row (at once for an empty result).
  virtual bool eof() const = 0;
  virtual void next() = 0;

  virtual int fieldCount() const = 0;
  virtual const Field& field(int index) const = 0;

  // Field lookup by name, ignoring letter case. findField returns null when there is none;
  // fieldByName throws FieldNotFound naming the field.
  const Field* findField(std::string_view name) const;
  const Field& fieldByName(std::string_view name) const;
};

class Connection {
 public:
  virtual ~Connection() = default;

  virtual bool connected() const = 0;

  // Runs a statement that yields rows and returns the open cursor on its first row.
  // `params` are bound to '?' markers; with no params the text goes to the server as it is.
  virtual std::unique_ptr<Query> openQuery(const std::string& sql, const std::vector<Param>& params = {}) = 0;

  // Runs a statement that yields no rows, directly, without preparing it.
  virtual void execute(const std::string& sql) = 0;

  // Prepares a statement shape so that its texts run with their literal values bound and the
  // server doing exactly what it does with each text. Null when the driver cannot promise that for
  // this shape (the texts then go through execute()); throws DatabaseError when the shape does not
  // prepare. A driver that prepares nothing keeps this default.
  virtual std::unique_ptr<ShapeStatement> prepareShape(const StatementShape& shape);

  // Without an explicit transaction every statement commits on its own.
  virtual void startTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;

  // The reason of the last failure that a helper turned into a Boolean result; empty when none.
  const std::string& lastError() const { return lastError_; }
  void setLastError(std::string text) { lastError_ = std::move(text); }

 private:
  std::string lastError_;
};

}  // namespace platform::db
