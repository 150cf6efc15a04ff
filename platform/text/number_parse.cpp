/*
 * Reads the number forms that numbers.h lays out, without the C locale. ParseInt32 and ParseInt64
 * go through ParseInteger, which takes a sign and then either hexadecimal digits as a bit pattern
 * or decimal digits checked against the width. ParseDouble and ParseScaled share SplitNumber,
 * which trims spaces and splits sign, integer, fraction and exponent digits; ParseDouble rebuilds
 * an ASCII form with a point for std::from_chars, while ParseScaled builds its integer digit by
 * digit. ParseDecimal scans alone, with a chosen separator and no exponent. Each writes the result
 * only when it returns kOk.
 */
#include <charconv>
#include <limits>
#include <string>

#include "platform/text/blanks.h"
#include "platform/text/numbers.h"

namespace platform::text {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view WithoutSpaces(std::string_view text, Spaces spaces) {
  switch (spaces) {
    case Spaces::kNone:
      return text;
    case Spaces::kLeading:
      return TrimStart(text, Blank::kSpace);
    case Spaces::kAround:
      return Trim(text, Blank::kSpace);
  }
  // Reached only for a value outside the enumerators.
  return text;
}

// An integer of `bits` (32 or 64) bits.
ParseResult ParseInteger(std::string_view text, IntegerRules rules, int bits, std::int64_t* out) {
  std::string_view s = WithoutSpaces(text, rules.spaces);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // A pattern may fill every bit of the width, so "$FFFFFFFF" fits 32 bits.
  const std::uint64_t largest = bits == 64 ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFu;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  if (rules.hexadecimal && !s.empty() && s.front() == '$') {
    s.remove_prefix(1);
    if (s.empty()) return ParseResult::kInvalid;
    for (char c : s) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return ParseResult::kInvalid;
      // Once another digit could not fit, accumulation stops but the scan goes on, so a later
      // non-digit still gives kInvalid rather than kOverflow.
      if (magnitude > largest >> 4) overflow = true;
      if (!overflow) magnitude = magnitude * 16 + static_cast<unsigned>(digit);
    }
    if (overflow) return ParseResult::kOverflow;
    // The digits are a bit pattern of the result's width.
    const std::int64_t pattern = bits == 64
                                     ? static_cast<std::int64_t>(magnitude)
                                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    if (!negative) {
      *out = pattern;
      return ParseResult::kOk;
    }
    const std::int64_t lowest =
        bits == 64 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int32_t>::min();
    // Negating the lowest value would not fit: "-$80000000" in 32 bits is kOverflow.
    if (pattern == lowest) return ParseResult::kOverflow;
    *out = -pattern;
    return ParseResult::kOk;
  }
  // An empty text or a lone sign has no digits.
  if (s.empty()) return ParseResult::kInvalid;
  for (char c : s) {
    if (!IsDigit(c)) return ParseResult::kInvalid;
    // Keeps magnitude * 10 + 9 within 64 bits, so the sum never wraps.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  // For 32 bits the limit is 2147483648: "-2147483648" fits, "2147483648" does not.
  const std::uint64_t limit = std::uint64_t{1} << (bits - 1);  // the magnitude of the lowest value
  if (overflow || (negative ? magnitude > limit : magnitude >= limit)) return ParseResult::kOverflow;
  *out = negative ? static_cast<std::int64_t>(std::uint64_t{0} - magnitude)
                  : static_cast<std::int64_t>(magnitude);
  return ParseResult::kOk;
}

// The parts of "[sign] digits [',' digits] [E [sign] digits]".
struct NumberParts {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  bool has_exponent = false;
  bool exponent_negative = false;
  std::string_view exponent_digits;
};

bool SplitNumber(std::string_view text, NumberParts* parts) {
  const std::string_view s = Trim(text, Blank::kSpace);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) parts->negative = s[i++] == '-';
  std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  parts->integer_digits = s.substr(start, i - start);
  if (i < s.size() && s[i] == ',') {
    start = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    parts->fraction_digits = s.substr(start, i - start);
  }
  // Digits on either side of the comma are enough: ",5" and "5," pass, a lone "," or "E5" does
  // not.
  if (parts->integer_digits.empty() && parts->fraction_digits.empty()) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    parts->has_exponent = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) parts->exponent_negative = s[i++] == '-';
    start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    parts->exponent_digits = s.substr(start, i - start);
    if (parts->exponent_digits.empty()) return false;
  }
  // Anything left after the number makes the text invalid.
  return i == s.size();
}

// The exponent as a number, held within a range where any larger value means the same.
long ClampedExponent(const NumberParts& p) {
  long e = 0;
  for (char c : p.exponent_digits) {
    e = e * 10 + (c - '0');
    // Stops once past 100000, so e cannot overflow; any exponent that large already overflows or
    // gives zero.
    if (e > 100000) break;
  }
  return p.exponent_negative ? -e : e;
}

}  // namespace

ParseResult ParseInt64(std::string_view text, IntegerRules rules, std::int64_t* out) {
  return ParseInteger(text, rules, 64, out);
}

ParseResult ParseInt32(std::string_view text, IntegerRules rules, std::int32_t* out) {
  std::int64_t value = 0;
  const ParseResult result = ParseInteger(text, rules, 32, &value);
  if (result == ParseResult::kOk) *out = static_cast<std::int32_t>(value);
  return result;
}

ParseResult ParseDouble(std::string_view text, double* out) {
  NumberParts p;
  if (!SplitNumber(text, &p)) return ParseResult::kInvalid;
  std::string ascii;
  ascii.reserve(text.size() + 4);
  // The text handed to std::from_chars always starts with a digit; the sign is left out and
  // applied at the end.
  ascii.append(p.integer_digits.empty() ? std::string_view("0") : p.integer_digits);
  if (!p.fraction_digits.empty()) {
    ascii += '.';
    ascii.append(p.fraction_digits);
  }
  if (p.has_exponent) {
    ascii += 'e';
    if (p.exponent_negative) ascii += '-';
    ascii.append(p.exponent_digits);
  }
  double v = 0;
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large, or so small that it is zero: told apart by where the first significant digit sits.
    const std::size_t lead = p.integer_digits.find_first_not_of('0');
    long position;
    if (lead != std::string_view::npos) {
      position = static_cast<long>(p.integer_digits.size() - lead);
    } else {
      const std::size_t f = p.fraction_digits.find_first_not_of('0');
      position = f == std::string_view::npos ? -100000 : -static_cast<long>(f);
    }
    position += ClampedExponent(p);
    if (position > 0) return ParseResult::kOverflow;
    v = 0;
  } else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) {
    return ParseResult::kInvalid;
  }
  *out = p.negative ? -v : v;
  return ParseResult::kOk;
}

ParseResult ParseScaled(std::string_view text, int scale, Ties ties, std::int64_t* out) {
  NumberParts p;
  if (!SplitNumber(text, &p)) return ParseResult::kInvalid;
  std::string digits(p.integer_digits);
  digits.append(p.fraction_digits);
  // Digits before the decimal comma once the exponent has moved it.
  long point = static_cast<long>(p.integer_digits.size()) + (p.has_exponent ? ClampedExponent(p) : 0);
  const std::size_t lead = digits.find_first_not_of('0');
  // All zeros give 0 whatever the exponent, so "0E99999" is no overflow.
  if (lead == std::string::npos) {
    *out = 0;
    return ParseResult::kOk;
  }
  digits.erase(0, lead);
  // Dropping leading zeros moves the point: "0,05" gives digits "5" and point -1.
  point -= static_cast<long>(lead);
  const long kept = point + scale;  // digits that make the scaled integer
  // 19 digits always fit in 64 unsigned bits even after rounding up; the signed range is checked
  // below.
  if (kept > 19) return ParseResult::kOverflow;
  std::uint64_t scaled = 0;
  for (long i = 0; i < kept; ++i) {
    scaled =
        scaled * 10 + (i < static_cast<long>(digits.size()) ? static_cast<unsigned>(digits[i] - '0') : 0);
  }
  // Rounded on the digits that were cut off.
  if (kept >= 0 && kept < static_cast<long>(digits.size())) {
    const int next = digits[kept] - '0';
    const bool rest = digits.find_first_not_of('0', kept + 1) != std::string::npos;
    // From the example, the cut digit is 5 with nothing after it: kAwayFromZero gives 1235,
    // otherwise the tie goes up only when the last kept digit is odd, so 1234 stays.
    const bool tie_goes_up = ties == Ties::kAwayFromZero || (scaled & 1) != 0;
    if (next > 5 || (next == 5 && (rest || tie_goes_up))) ++scaled;
  } else if (kept < 0) {
    // With kept 0 the branch above still rounds: "0,05" at scale 1 gives 1 under kAwayFromZero,
    // else 0.
    scaled = 0;  // every digit lies more than one place beyond the last one kept
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  // The magnitude 2^63 is allowed only for a negative value.
  if (p.negative ? scaled > kLimit : scaled >= kLimit) return ParseResult::kOverflow;
  *out =
      p.negative ? static_cast<std::int64_t>(std::uint64_t{0} - scaled) : static_cast<std::int64_t>(scaled);
  return ParseResult::kOk;
}

ParseResult ParseDecimal(std::string_view text, DecimalRules rules, Decimal* out) {
  std::string_view s = WithoutSpaces(text, rules.spaces);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  auto is_separator = [&](char c) {
    switch (rules.separator) {
      case Separator::kComma:
        return c == ',';
      case Separator::kPoint:
        return c == '.';
      case Separator::kCommaOrPoint:
        return c == ',' || c == '.';
    }
    return false;
  };
  std::uint64_t v = 0;
  int scale = 0, significant = 0;
  bool separator = false, any = false;
  for (char c : s) {
    if (is_separator(c)) {
      // A second separator, as in "1,2,3", is invalid.
      if (separator) return ParseResult::kInvalid;
      separator = true;
      continue;
    }
    if (!IsDigit(c)) return ParseResult::kInvalid;
    any = true;
    // Every digit after the separator counts toward the scale, zeros too: "2,50" gives 250 at
    // scale 2.
    if (separator) ++scale;
    // Leading zeros are not significant: "0,0001" gives 1 at scale 4.
    if (v == 0 && c == '0') continue;
    // At most 18 significant digits keep v below 10^18, so the negation below fits int64.
    if (++significant > 18) return ParseResult::kOverflow;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  // A text without digits, such as "" or "-" or ",", is invalid; "5," is 5 at scale 0.
  if (!any) return ParseResult::kInvalid;
  if (scale > 18) return ParseResult::kOverflow;
  out->unscaled = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  out->scale = scale;
  return ParseResult::kOk;
}

}  // namespace platform::text
