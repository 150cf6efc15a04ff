/*
 * Number text for datasets, with the comma as decimal separator. The parsers return nullopt on bad
 * input instead of throwing, while rescale and roundToInteger raise overflow_error when a result
 * leaves int64. splitDecimal breaks text into a sign, significant digits and a power of ten, and
 * both the fixed-point and floating parsers build on it. Integer parsing is separate and stricter,
 * allowing only leading spaces, a sign and digits. Fixed-point values are unscaled int64s with a
 * given number of decimals, which rescale and formatScaledFixed round half away from zero.
 */
#include "platform/dataset/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace platform::dataset {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The parts of a decimal text: sign, all digits (integer and fraction), the power of ten that
// applies to those digits.
struct DecimalParts {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

// "-12,50e1" gives negative, digits "1250" and exponent -1 (two fraction digits, then +1); spaces
// are allowed at both ends but nowhere inside.
std::optional<DecimalParts> splitDecimal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  DecimalParts parts;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    parts.negative = text[i] == '-';
    ++i;
  }
  bool any = false;
  while (i < n && isDigit(text[i])) {
    parts.digits += text[i++];
    any = true;
  }
  if (i < n && text[i] == ',') {
    ++i;
    while (i < n && isDigit(text[i])) {
      parts.digits += text[i++];
      --parts.exponent;
      any = true;
    }
  }
  // A digit is needed before or after the comma, so ",5" parses but "," and "e5" do not.
  if (!any) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i >= n || !isDigit(text[i])) return std::nullopt;
    long e = 0;
    while (i < n && isDigit(text[i])) {
      // Exponent digits past 100000 are read but no longer added, which keeps e within long while
      // staying far beyond any int64 or double.
      if (e < 100000) e = e * 10 + (text[i] - '0');
      ++i;
    }
    parts.exponent += negativeExponent ? -e : e;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return std::nullopt;
  const auto firstNonZero = parts.digits.find_first_not_of('0');
  // Leading zeros are dropped so digits holds only significant digits; an all-zero text leaves
  // digits empty, which callers read as zero.
  parts.digits = firstNonZero == std::string::npos ? std::string() : parts.digits.substr(firstNonZero);
  return parts;
}

std::int64_t powerOfTen(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

std::optional<std::int64_t> parseIntegerText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A lone sign or an empty text fails; trailing spaces fail too, since every remaining character
  // must be a digit.
  if (i >= text.size()) return std::nullopt;
  unsigned __int128 value = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // The check runs on every digit so the 128-bit accumulator never overflows; the bound of 2^63
    // lets "-9223372036854775808" through.
    if (value > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1)
      return std::nullopt;
  }
  if (!negative && value > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return negative ? static_cast<std::int64_t>(-static_cast<__int128>(value))
                  : static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> parseScaledText(std::string_view text, int scale) {
  auto parts = splitDecimal(text);
  if (!parts) return std::nullopt;
  if (parts->digits.empty()) return 0;
  // shift is how many places the digits move left: "12,345" at scale 2 has exponent -3, so shift
  // is -1.
  const long shift = parts->exponent + scale;
  std::string kept = parts->digits;
  bool roundUp = false;
  if (shift >= 0) {
    if (shift > 19) return std::nullopt;
    kept.append(static_cast<std::size_t>(shift), '0');
  } else {
    const long cut = static_cast<long>(kept.size()) + shift;
    // Every digit lies past the rounding digit, e.g. "0,0009" at scale 2, so the result is 0.
    if (cut < 0) return 0;
    // Only the first dropped digit decides: in "12,345" at scale 2 it is '5', so 1234 rounds to
    // 1235, and because the sign is applied afterwards, ties go away from zero.
    roundUp = kept[static_cast<std::size_t>(cut)] >= '5';
    kept.resize(static_cast<std::size_t>(cut));
  }
  if (kept.size() > 19) return std::nullopt;
  unsigned __int128 value = 0;
  for (char c : kept) value = value * 10 + static_cast<unsigned>(c - '0');
  if (roundUp) value += 1;
  if (value > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  const auto result = static_cast<std::int64_t>(value);
  return parts->negative ? -result : result;
}

std::optional<double> parseFloatText(std::string_view text) {
  auto parts = splitDecimal(text);
  if (!parts) return std::nullopt;
  // from_chars expects a period, so the text is rebuilt from digits and exponent: "1,5" becomes
  // "15e-1".
  std::string plain = (parts->negative ? "-" : "") +
                      (parts->digits.empty() ? std::string("0") : parts->digits) + "e" +
                      std::to_string(parts->exponent);
  double value = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) {
    // A value too large is an error; one too small becomes a zero carrying the text's sign.
    if (parts->exponent > 0) return std::nullopt;
    return parts->negative ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::int64_t rescale(std::int64_t unscaled, int from, int to) {
  if (to == from) return unscaled;
  if (to > from) {
    // Scaling up multiplies in 128 bits so that overflow is detected instead of wrapping.
    __int128 value = static_cast<__int128>(unscaled) * powerOfTen(to - from);
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
      throw std::overflow_error("value out of range");
    return static_cast<std::int64_t>(value);
  }
  const std::int64_t divisor = powerOfTen(from - to);
  std::int64_t quotient = unscaled / divisor;
  const std::int64_t remainder = unscaled % divisor;
  // Division truncates toward zero and the remainder takes the dividend's sign, so these two tests
  // round half away from zero: 125 from scale 2 to 1 gives 13, and -125 gives -13.
  if (remainder * 2 >= divisor)
    ++quotient;
  else if (remainder * 2 <= -divisor)
    --quotient;
  return quotient;
}

std::string formatScaledFixed(std::int64_t unscaled, int scale, int decimals) {
  std::int64_t rounded = rescale(unscaled, scale, decimals);
  const bool negative = rounded < 0;
  std::string text = std::to_string(negative ? -rounded : rounded);
  if (decimals > 0) {
    // Zeros are padded so at least one digit precedes the comma: 5 at two decimals becomes "005"
    // and then "0,05".
    if (static_cast<int>(text.size()) <= decimals)
      text.insert(0, static_cast<std::size_t>(decimals) + 1 - text.size(), '0');
    text.insert(text.size() - static_cast<std::size_t>(decimals), ",");
  }
  if (negative) text.insert(0, "-");
  return text;
}

std::int64_t roundToInteger(double value) {
  // nearbyint follows the current rounding mode, half to even by default; the range test also
  // rejects NaN, because every comparison with NaN is false.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
    throw std::overflow_error("value out of range");
  return static_cast<std::int64_t>(rounded);
}

}  // namespace platform::dataset
