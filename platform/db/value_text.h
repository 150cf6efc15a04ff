#pragma once
// Conversions of the database layer: texts, numbers and dates read by the rules of platform/text,
// with the layer's own errors. Nothing here touches the C locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"
#include "platform/text/dates.h"

namespace platform::db {

// Calendar date and time of day; fraction in ten-thousandths of a second (the servers' unit).
using DateTime = platform::text::DateTime;

double decimalToDouble(const Decimal& value);
// Exact decimal for a double: its 15 significant digits, at most 18 decimal places.
Decimal doubleToDecimal(double value);
// The same value at another scale; extra places are rounded half away from zero. Throws
// DatabaseError when the result does not fit.
Decimal decimalAtScale(const Decimal& value, int scale);

// Strict conversions of text (leading blanks skipped, nothing may follow). Throw DatabaseError
// with the platform's message ("'x' is not a valid integer value", "... floating point value").
std::int64_t textToInteger(std::string_view text);
// Decimal comma; an exponent is allowed; blanks around.
double textToDouble(std::string_view text);
// Decimal comma (a point is taken too, for texts that came from SQL); blanks around.
Decimal textToDecimal(std::string_view text);

}  // namespace platform::db
