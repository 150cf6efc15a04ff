#pragma once
// Numbers as text in the system's number format: decimal comma, no thousands separator. Each reader
// takes the rules that differ between its callers as options named at the call; docs/text-and-numbers.md
// lists them with a table of cases that the tests run. Nothing here reads or changes the C locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/rounding.h"

namespace platform::text {

// kOverflow: the text is a number that does not fit the result.
enum class ParseResult { kOk, kInvalid, kOverflow };

// Where spaces may stand beside the number.
enum class Spaces { kNone, kLeading, kAround };

// The character that separates the decimals.
enum class Separator { kComma, kPoint, kCommaOrPoint };

struct IntegerRules {
  Spaces spaces;
  bool hexadecimal;  // "$" and hexadecimal digits after the sign, as the platform's conversion takes them
};

// [sign] decimal digits, or [sign] "$" hexadecimal digits when the rules allow them. A decimal
// number must fit; hexadecimal digits are a bit pattern of the result's width ("$FFFFFFFF" is -1 in
// 32 bits), negated after a "-".
ParseResult ParseInt64(std::string_view text, IntegerRules rules, std::int64_t* out);
ParseResult ParseInt32(std::string_view text, IntegerRules rules, std::int32_t* out);

// [sign] digits [',' digits] [('E' | 'e') [sign] digits], digits on one side of the comma being
// enough, spaces around. Too large is kOverflow; too small to hold gives 0.
ParseResult ParseDouble(std::string_view text, double* out);

// The same form read exactly into value * 10^scale and rounded on the digits cut off.
ParseResult ParseScaled(std::string_view text, int scale, Ties ties, std::int64_t* out);

struct DecimalRules {
  Spaces spaces;
  Separator separator;
};

// [sign] digits [separator digits], no exponent, kept at its own scale ("2,50" is 250 at scale 2);
// at most 18 significant digits and 18 decimals.
ParseResult ParseDecimal(std::string_view text, DecimalRules rules, Decimal* out);

// Up to 15 significant digits, no trailing zeros; with an exponent ("1E15", "1,5E-7") where the
// comma would stand more than 15 digits right or 4 places left of the first digit. "INF", "-INF",
// "NAN" for the values that are no number.
std::string FormatDouble(double value);

// Every decimal that is not a trailing zero: "12,5", "3", "-0,0001". kCommaOrPoint is no choice here.
std::string FormatDecimal(Decimal value, Separator separator);

// Exactly `decimals` decimals with a comma, rounded as `ties` says: "12,50". A result that rounds to
// zero has no sign.
std::string FormatFixed(Decimal value, int decimals, Ties ties);

}  // namespace platform::text
