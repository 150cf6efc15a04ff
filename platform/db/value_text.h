#pragma once
// Numbers, dates and text as the platform shows and reads them: Brazilian format, decimal comma.
// Nothing here touches the C locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace platform::db {

// Calendar date and time of day; fraction in ten-thousandths of a second (the servers' unit).
struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, fraction = 0;
};

// "1,5" for 1.5000; trailing zeros and a bare comma dropped; "-0,25"; "3".
std::string decimalToText(const Decimal& value);
// General format with 15 significant digits, decimal comma, trailing zeros dropped; exponent form
// ("1E20", "1,5E-7") when the digits before the comma exceed 15 or the value is below 0.00001.
std::string doubleToText(double value);
// "dd/mm/yyyy", "hh:nn:ss", and date plus time (the time omitted when it is midnight).
std::string dateToText(const DateTime& value);
std::string timeToText(const DateTime& value);
std::string timestampToText(const DateTime& value);

// Days since 1899-12-30 plus the day fraction: how the platform holds a date as a number.
double dateTimeToDays(const DateTime& value);

double decimalToDouble(const Decimal& value);
// Rounds half away from zero.
std::int64_t decimalToInteger(const Decimal& value);
// Exact decimal for a double: its 15 significant digits, at most 18 decimal places.
Decimal doubleToDecimal(double value);
// The same value at another scale; extra places are rounded half away from zero. Throws
// DatabaseError when the result does not fit.
Decimal decimalAtScale(const Decimal& value, int scale);
// The decimal written with a decimal point, for statement texts: "1.5", "-0.25".
std::string decimalToSqlText(const Decimal& value);

// Strict conversions of text (leading blanks skipped, nothing may follow). Throw DatabaseError
// with the platform's message ("'x' is not a valid integer value", "... floating point value").
std::int64_t textToInteger(std::string_view text);
// Decimal comma; an exponent is allowed.
double textToDouble(std::string_view text);
// Decimal comma (a point is taken too, for texts that came from SQL).
Decimal textToDecimal(std::string_view text);

// Parses "123.4500" / "-0.5" / "12" (point as decimal separator, as drivers deliver numerics).
// Returns false when the text is no plain decimal number or does not fit 18 digits.
bool parseDecimalText(std::string_view text, Decimal& out);

}  // namespace platform::db
