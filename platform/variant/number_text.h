#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant/currency.h"

namespace platform::variant {

// Numbers as text in the system's number format: decimal comma, no thousands separator. Nothing here
// reads or changes the C locale.

// Shortest general form with 15 significant digits: "12,5", "0,0001", "1E-5", "1,5E20", "INF", "NAN".
std::string FormatDouble(double value);
// All decimals that are not zero: "12,5", "3", "-0,0001".
std::string FormatCurrency(Currency value);
// "dd/mm/yyyy", followed by " hh:nn:ss" unless the time is midnight.
std::string FormatDate(double days);

// The parsers accept blanks around the number. A result of kOverflow means the text is a number
// that does not fit.
enum class ParseResult { kOk, kInvalid, kOverflow };
// [sign] digits [',' digits] [('E' | 'e') [sign] digits]; a comma without digits on one side is fine.
ParseResult ParseDouble(std::string_view text, double* out);
// Same form; read exactly and rounded to four decimals, to the nearest with ties to even.
ParseResult ParseCurrency(std::string_view text, Currency* out);
// [sign] decimal digits, or [sign] '$' hexadecimal digits.
ParseResult ParseInt64(std::string_view text, std::int64_t* out);
// "d/m/yyyy" with an optional " h:n" or " h:n:s", or "h:n[:s]" alone.
ParseResult ParseDate(std::string_view text, double* out);

}  // namespace platform::variant
