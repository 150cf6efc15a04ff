#pragma once
// An UPDATE statement text split into its shape and the literal values written in it, so that texts
// that differ only in those values can share one prepared statement (Connection::prepareShape).
//
// The split reads the text as the server's lexer would and takes out only what it is certain of:
//   - a number (an optional '-', digits, optionally a point and digits; 18 digits at most) or a quoted
//     string that is the whole right side of an assignment of the SET list;
//   - a number that is the whole other side of a comparison (=, <>, !=, <, >, <=, >=), anywhere.
// "The whole side" means the literal follows the operator and is followed by ',', ')', WHERE, AND,
// OR or the end of the text. Every other literal stays in the shape as it is written.
// A text holding anything the split cannot read with certainty gives no shape at all: comments,
// quoted identifiers, '?', ':' or ';', a string with a prefix or an introducer glued to it, an
// unterminated string, or a byte outside a string that is no part of plain SQL.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"

namespace platform::db {

struct Literal {
  enum class Kind : char { Number = 'N', String = 'S' };
  enum class Role : char { Assigned = 'A', Compared = 'C' };
  Kind kind = Kind::Number;
  Role role = Role::Assigned;
  // Number: as written; String: the value, without its quotes and with doubled quotes made single.
  std::string text;
  // Number: its exact value (the scale is the count of digits written after the point).
  Decimal number;
};

struct StatementShape {
  std::string text;               // the statement with '?' in place of each literal taken out
  std::vector<Literal> literals;  // in text order
  // Tells shapes apart: the text and the kind of each literal (the roles follow from the text).
  std::string key() const;
};

// The shape of an UPDATE statement; nothing when the text is not one or cannot be read with
// certainty. A shape may hold no literal at all.
std::optional<StatementShape> shapeOfUpdate(std::string_view sql);

}  // namespace platform::db
