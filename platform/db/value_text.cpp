/*
 * Converts texts, doubles and Decimal values for the database layer. Each conversion calls a
 * platform/text parser or rescaler and turns any failure into a DatabaseError that quotes an
 * excerpt of the value.
 */
#include "platform/db/value_text.h"

#include <charconv>
#include <cmath>

#include "platform/text/excerpt.h"
#include "platform/text/numbers.h"

namespace platform::db {
namespace {

namespace text = platform::text;

// Builds "'<excerpt>' is not a valid <what> value". Being noreturn, it serves callers as the
// failing branch.
[[noreturn]] void invalid(std::string_view value, const char* what) {
  throw DatabaseError("'" + text::Excerpt(value) + "' is not a valid " + what + " value");
}

}  // namespace

double decimalToDouble(const Decimal& value) {
  if (value.scale <= 0) return static_cast<double>(value.unscaled);
  // For example, unscaled 12345 at scale 2 gives 12345 / 100 = 123.45.
  return static_cast<double>(value.unscaled) / std::pow(10.0, value.scale);
}

Decimal doubleToDecimal(double value) {
  if (!std::isfinite(value)) invalid(text::FormatDouble(value), "BCD");
  if (value == 0) return {};
  // The 15 significant digits tell how many decimals the value has.
  char digits[32];
  // Precision 14 in scientific form gives 15 significant digits, so 123.45 becomes
  // 1.23450000000000e+02.
  const auto sci = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 14);
  std::string_view s(digits, static_cast<std::size_t>(sci.ptr - digits));
  const auto e = s.find('e');
  int exponent = 0;
  // from_chars takes no leading '+', so that sign is stepped over; a '-' is read as part of the
  // number.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  std::string_view mantissa = s.substr(0, e);
  while (mantissa.size() > 1 && (mantissa.back() == '0' || mantissa.back() == '.')) mantissa.remove_suffix(1);
  const int significant = static_cast<int>(mantissa.size()) - (value < 0 ? 1 : 0) -
                          (mantissa.find('.') == std::string_view::npos ? 0 : 1);
  // Decimal places the digits need: 123.45 leaves mantissa 1.2345, which has 5 digits at exponent
  // 2, so 5 - 1 - 2 = 2. For 1e20 this gives -20, which is clamped to 0.
  int scale = significant - 1 - exponent;
  if (scale < 0) scale = 0;
  if (scale > 18) scale = 18;
  char fixed[512];
  const auto res = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, scale);
  Decimal out;
  // to_chars writes a point whatever the locale, so the text is parsed with the point separator
  // and no blanks.
  if (res.ec != std::errc() ||
      text::ParseDecimal(std::string_view(fixed, static_cast<std::size_t>(res.ptr - fixed)),
                         {.spaces = text::Spaces::kNone, .separator = text::Separator::kPoint},
                         &out) != text::ParseResult::kOk)
    invalid(text::FormatDouble(value), "BCD");
  return out;
}

Decimal decimalAtScale(const Decimal& value, int scale) {
  if (scale < 0 || scale > 18) throw DatabaseError("Invalid decimal scale");
  Decimal out{0, scale};
  // Ties round away from zero: 1.25 (125 at scale 2) taken to scale 1 gives 13, that is 1.3.
  if (!text::Rescale(value.unscaled, value.scale, scale, text::Ties::kAwayFromZero, &out.unscaled))
    invalid(text::FormatDecimal(value, text::Separator::kComma), "BCD");
  return out;
}

std::int64_t textToInteger(std::string_view value) {
  std::int64_t out = 0;
  if (text::ParseInt64(value, {.spaces = text::Spaces::kLeading, .hexadecimal = false}, &out) !=
      text::ParseResult::kOk)
    invalid(value, "integer");
  return out;
}

double textToDouble(std::string_view value) {
  double out = 0;
  if (text::ParseDouble(value, &out) != text::ParseResult::kOk) invalid(value, "floating point");
  return out;
}

Decimal textToDecimal(std::string_view value) {
  Decimal out;
  if (text::ParseDecimal(value,
                         {.spaces = text::Spaces::kAround, .separator = text::Separator::kCommaOrPoint},
                         &out) != text::ParseResult::kOk)
    invalid(value, "BCD");
  return out;
}

}  // namespace platform::db
