/*
 * Prepares an UPDATE once and then runs it with literal values bound as parameters, but only when
 * each bound value gives what the literal written in the text would give. prepareShape prepares
 * the text in a session transaction. It keeps the statement only when it is an update that returns
 * no columns and each input parameter suits the literal in the same position; from the server's
 * description and that literal it builds one Slot per parameter. On each call,
 * FirebirdShapeStatement::execute checks the new literals against those slots, points the input
 * area at its own number and null buffers or at the literal's text, and executes in a session
 * transaction.
 */
#include "platform/db/firebird/firebird_shape.h"

#include <cstdint>
#include <limits>

namespace platform::db::firebird {
namespace {

// A parameter as the server described it, with the kind and role of the literal it takes.
struct Slot {
  int type;   // SQL_* without the null flag
  int scale;  // digits after the point of an exact numeric, 0 or more
  Literal::Kind kind;
  Literal::Role role;
};

// Only these three storage types can take a compared number; holdsExactly then checks the value
// against the slot's scale and width.
bool exactNumeric(int type) {
  return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

// Types whose conversion from a literal the server also applies to a bound value of the same type.
bool assignable(int type) {
  switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
      return true;
    default:
      return false;
  }
}

// True when the exact numeric type of the slot holds the value without rounding or overflow.
bool holdsExactly(const Slot& slot, Decimal value) {
  // Brings the unscaled value to the slot's scale: surplus digits must be trailing zeros (1.50 at
  // scale 1 becomes 15, 1.55 fails), and missing digits are added by multiplying by ten under an
  // overflow check (1.5 at scale 3 becomes 1500).
  std::int64_t v = value.unscaled;
  int scale = value.scale;
  for (; scale > slot.scale; --scale) {
    if (v % 10 != 0) return false;
    v /= 10;
  }
  for (; scale < slot.scale; ++scale) {
    if (v > std::numeric_limits<std::int64_t>::max() / 10 ||
        v < std::numeric_limits<std::int64_t>::min() / 10)
      return false;
    v *= 10;
  }
  // The rescaled integer must then fit the storage width; an INT64 slot holds any value that
  // survived the rescaling.
  switch (slot.type) {
    case SQL_SHORT:
      return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    case SQL_LONG:
      return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    default:
      return true;
  }
}

// Owns the prepared statement and the buffers the input area points at; numbers_ and nulls_ are
// sized once in the constructor, so their element addresses stay fixed across executes.
class FirebirdShapeStatement : public ShapeStatement {
 public:
  FirebirdShapeStatement(std::shared_ptr<Session> session, std::unique_ptr<Statement> statement,
                         std::vector<Slot> slots, int charset)
      : session_(std::move(session)),
        statement_(std::move(statement)),
        slots_(std::move(slots)),
        charset_(charset),
        numbers_(slots_.size()),
        nulls_(slots_.size(), 0) {}

  // Returns false without executing when the literals differ from the slots in count, kind or
  // role, or a value cannot be bound faithfully; a server error is passed to check.
  bool execute(const std::vector<Literal>& literals) override {
    if (literals.size() != slots_.size()) return false;
    XSQLDA* in = statement_->input().get();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const Slot& slot = slots_[i];
      const Literal& literal = literals[i];
      if (literal.kind != slot.kind || literal.role != slot.role) return false;
      XSQLVAR& v = in->sqlvar[i];
      // Every parameter reads the same nulls_ entry, which stays 0, so no bound value is null.
      v.sqlind = &nulls_[i];
      if (literal.kind == Literal::Kind::Number) {
        // Only compared numbers are range-checked; an assigned number is converted to the column
        // type by the server, as the literal would be.
        if (slot.role == Literal::Role::Compared && !holdsExactly(slot, literal.number)) return false;
        numbers_[i] = literal.number.unscaled;
        // Bound as INT64 at the literal's own scale whatever the column type, e.g. 12.50 as
        // unscaled 1250 with sqlscale -2; the | 1 flag makes the server read sqlind.
        v.sqltype = SQL_INT64 | 1;
        v.sqlsubtype = 0;
        v.sqlscale = static_cast<ISC_SHORT>(-literal.number.scale);
        v.sqllen = sizeof(ISC_INT64);
        v.sqldata = reinterpret_cast<char*>(&numbers_[i]);
      } else {
        // The length is cast to sqllen, an ISC_SHORT, so longer text is refused here.
        if (literal.text.size() > kLongestText) return false;
        v.sqltype = SQL_TEXT | 1;
        // The connection's character set id goes in sqlsubtype, so the server reads the bytes as
        // it reads the literal.
        v.sqlsubtype = static_cast<ISC_SHORT>(charset_);
        v.sqlscale = 0;
        v.sqllen = static_cast<ISC_SHORT>(literal.text.size());
        // Points at the literal's own buffer, so the literals must stay alive until execute
        // returns.
        v.sqldata = const_cast<char*>(literal.text.data());
      }
    }
    session_->inTransaction([&](isc_tr_handle* tr) {
      ISC_STATUS_ARRAY st;
      isc_dsql_execute(st, tr, statement_->handle(), static_cast<unsigned short>(session_->dialect()), in);
      check(st);
    });
    return true;
  }

 private:
  static constexpr std::size_t kLongestText = 32765;
  std::shared_ptr<Session> session_;  // outlives the statement, which frees its handle through it
  std::unique_ptr<Statement> statement_;
  std::vector<Slot> slots_;
  int charset_;
  std::vector<ISC_INT64> numbers_;
  std::vector<short> nulls_;
};

}  // namespace

std::unique_ptr<ShapeStatement> prepareShape(const std::shared_ptr<Session>& session,
                                             const StatementShape& shape, int charset) {
  // Dialect 1 reads a number with a point as a double: bound exact numerics would differ.
  if (session->dialect() != 3) return nullptr;
  std::unique_ptr<Statement> statement;
  session->inTransaction(
      [&](isc_tr_handle* tr) { statement = std::make_unique<Statement>(*session, shape.text, tr); });
  // Only an UPDATE with no output columns is kept; anything else returns null.
  if (statement->type() != isc_info_sql_stmt_update || statement->output()->sqld != 0) return nullptr;
  const XSQLDA* in = statement->input().get();
  // Literals map to parameters by position, so their counts must match.
  if (in->sqld != static_cast<int>(shape.literals.size())) return nullptr;
  std::vector<Slot> slots;
  for (int i = 0; i < in->sqld; ++i) {
    const XSQLVAR& v = in->sqlvar[i];
    const Literal& literal = shape.literals[i];
    // The null flag is stripped from the type and the server's negative sqlscale becomes a scale
    // of 0 or more.
    const Slot slot{v.sqltype & ~1, -v.sqlscale, literal.kind, literal.role};
    // An assigned literal needs a type the server converts as it converts the literal; a compared
    // literal must be a number compared as an exact numeric.
    const bool usable = literal.role == Literal::Role::Assigned
                            ? assignable(slot.type)
                            : literal.kind == Literal::Kind::Number && exactNumeric(slot.type);
    if (!usable) return nullptr;
    // A negative charset means none is known, which leaves string literals unbindable.
    if (literal.kind == Literal::Kind::String && charset < 0) return nullptr;
    slots.push_back(slot);
  }
  return std::make_unique<FirebirdShapeStatement>(session, std::move(statement), std::move(slots), charset);
}

}  // namespace platform::db::firebird
