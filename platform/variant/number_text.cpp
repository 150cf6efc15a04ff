/*
 * Converts numbers and dates to and from text with a decimal comma, doing the digit work itself so
 * that the C locale never matters. The number parsers share SplitNumber, which cuts text into
 * sign, integer digits, fraction digits and exponent. ParseDouble rebuilds a dot-form string for
 * std::from_chars, while ParseCurrency rounds the digits exactly into a scaled integer. Dates are
 * day counts from 30/12/1899 with the time as a fraction, converted through proleptic Gregorian
 * day arithmetic counted from 1 January 1970.
 */
#include "platform/variant/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace platform::variant {

namespace {

constexpr int kSignificantDigits = 15;

// Only spaces are trimmed. A tab or any other blank makes the text invalid.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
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

// Returns true only when the whole trimmed text matches. "12," and ",5" pass, but "," or "-" alone
// fails, and "1E" fails for its missing exponent digits. Fields of *parts may already be written
// when false is returned.
bool SplitNumber(std::string_view s, NumberParts* parts) {
  s = TrimBlanks(s);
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
  return i == s.size();
}

// The exponent as a number, held within a range where any larger value means the same.
int ClampedExponent(const NumberParts& p) {
  long e = 0;
  for (char c : p.exponent_digits) {
    e = e * 10 + (c - '0');
    // Stops once above 100000, so a very long digit run cannot overflow the long; such an exponent
    // lies far beyond any range a caller tests.
    if (e > 100000) break;
  }
  return static_cast<int>(p.exponent_negative ? -e : e);
}

void AppendTwo(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

// Days from 30/12/1899 to a civil date and back (proleptic Gregorian calendar).
constexpr long kDaysFrom1970To1899 = -25569;

// Days since 1 January 1970. The year is counted from March, so the leap day falls last; y -= m <=
// 2 moves January and February into the previous such year, and 146097 is the day count of 400
// Gregorian years.
long DaysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// Inverse of DaysFromCivil. The era division rounds toward negative infinity, so days before year
// 0 still give a month from 1 to 12.
void CivilFromDays(long z, long* y, unsigned* m, unsigned* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(long y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Index m - 1 requires m from 1 to 12; ParseDate checks the month before calling.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1 to max_digits digits at *pos.
bool ReadField(std::string_view s, std::size_t* pos, int max_digits, long* value) {
  // A run longer than max_digits fails rather than being cut, since a digit right after the field
  // is rejected: "123" read with two digits fails.
  std::size_t i = *pos;
  long v = 0;
  while (i < s.size() && IsDigit(s[i]) && static_cast<int>(i - *pos) < max_digits)
    v = v * 10 + (s[i++] - '0');
  if (i == *pos || (i < s.size() && IsDigit(s[i]))) return false;
  *pos = i;
  *value = v;
  return true;
}

// Seconds default to 0. For example, "12:30" gives 45000 / 86400, about 0,5208 of a day.
bool ReadTime(std::string_view s, std::size_t* pos, double* fraction) {
  long h, n, sec = 0;
  if (!ReadField(s, pos, 2, &h) || *pos >= s.size() || s[*pos] != ':') return false;
  ++*pos;
  if (!ReadField(s, pos, 2, &n)) return false;
  if (*pos < s.size() && s[*pos] == ':') {
    ++*pos;
    if (!ReadField(s, pos, 2, &sec)) return false;
  }
  if (h > 23 || n > 59 || sec > 59) return false;
  *fraction = static_cast<double>(h * 3600 + n * 60 + sec) / 86400.0;
  return true;
}

}  // namespace

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // d.dddddddddddddde±x: the first 15 significant digits, rounded, whatever the C locale says.
  char buf[64];
  // Fourteen digits after the point give exactly 15 significant digits, for example 12.5 becomes
  // "1.25000000000000e+01".
  const auto res =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const bool negative = sci.front() == '-';
  const std::size_t first = negative ? 1 : 0;
  std::string digits;
  std::size_t i = first;
  for (; sci[i] != 'e'; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  int exponent = 0;
  std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  const int point = exponent + 1;  // digits before the decimal comma
  // Scientific form is used when more than 15 digits would stand before the comma, or when the
  // first digit lies more than three places after it. So 0,0001 (point -3) stays plain, 0,00001
  // gives "1E-5" and 1,5e20 gives "1,5E20".
  if (point > kSignificantDigits || point < -3) {
    out += digits[0];
    if (digits.size() > 1) {
      out += ',';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (point <= 0) {
    out += "0,";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    const auto p = static_cast<std::size_t>(point);
    // Fewer significant digits than integer places: zeros pad the rest, so 1,2e5 (digits "12",
    // point 6) gives "120000".
    if (digits.size() <= p) {
      out += digits;
      out.append(p - digits.size(), '0');
    } else {
      // Digits "125" with point 2 give "12,5".
      out.append(digits, 0, p);
      out += ',';
      out.append(digits, p);
    }
  }
  return out;
}

std::string FormatCurrency(Currency value) {
  const std::int64_t s = value.Scaled();
  // Negating in unsigned arithmetic also covers the most negative scaled value, whose magnitude
  // has no int64 form.
  const std::uint64_t magnitude =
      s < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s);
  std::string out = s < 0 ? "-" : "";
  out += std::to_string(magnitude / Currency::kScale);
  std::uint64_t fraction = magnitude % Currency::kScale;
  if (fraction != 0) {
    char buf[8];
    // "%04u" keeps the leading zeros of the four decimals, and trailing zeros are dropped
    // afterwards. Scaled 125000 gives "12,5"; scaled 30001 gives "3,0001".
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(fraction));
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    out += ',';
    out += f;
  }
  return out;
}

std::string FormatDate(double days) {
  // Values that are not finite, or lie beyond three million days, print as plain numbers. This
  // bound also keeps the conversion of the day count to long in range.
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return FormatDouble(days);
  const double whole = std::trunc(days);
  // The time comes from the fraction's magnitude while the date comes from the truncated part. So
  // -1,25 gives "29/12/1899 06:00:00", the time counting away from zero as ParseDate writes it.
  const double fraction = std::fabs(days - whole);
  long y;
  unsigned m, d;
  CivilFromDays(static_cast<long>(whole) + kDaysFrom1970To1899, &y, &m, &d);
  std::string out;
  AppendTwo(out, static_cast<int>(d));
  out += '/';
  AppendTwo(out, static_cast<int>(m));
  out += '/';
  char year[24];
  std::snprintf(year, sizeof year, "%04ld", y);
  out += year;
  if (fraction != 0) {
    // Rounded to the millisecond, then cut to whole seconds. A fraction that rounds up to a full
    // day is held at 23:59:59 rather than rolling over to the next date.
    auto ms = static_cast<long long>(std::llround(fraction * 86400000.0));
    if (ms >= 86400000) ms = 86399999;
    const long long sec = ms / 1000;
    out += ' ';
    AppendTwo(out, static_cast<int>(sec / 3600));
    out += ':';
    AppendTwo(out, static_cast<int>(sec / 60 % 60));
    out += ':';
    AppendTwo(out, static_cast<int>(sec % 60));
  }
  return out;
}

ParseResult ParseDouble(std::string_view text, double* out) {
  NumberParts p;
  if (!SplitNumber(text, &p)) return ParseResult::kInvalid;
  std::string ascii;
  ascii.reserve(text.size() + 4);
  // A dot replaces the comma because from_chars reads only '.'. An empty integer part becomes "0",
  // so ",5" is read as "0.5".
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
  // The position counts digits before the comma, starting from the first significant digit: "123"
  // gives 3, "0,05" gives -1, and then the exponent is added. "1E400" gives 401 and overflows,
  // while "0,001E-400" gives -402 and reads as zero.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large, or so small that it is zero: tell them apart by where the first significant digit sits.
    std::size_t lead = p.integer_digits.find_first_not_of('0');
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

ParseResult ParseCurrency(std::string_view text, Currency* out) {
  NumberParts p;
  if (!SplitNumber(text, &p)) return ParseResult::kInvalid;
  std::string digits(p.integer_digits);
  digits.append(p.fraction_digits);
  // Digits before the decimal comma once the exponent has moved it.
  long point = static_cast<long>(p.integer_digits.size()) + (p.has_exponent ? ClampedExponent(p) : 0);
  const std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    *out = Currency();
    return ParseResult::kOk;
  }
  // Stripping leading zeros moves point with them. For "0,05", digits "005" with point 1 become
  // "5" with point -1, so kept is 3 and scaled comes to 500.
  digits.erase(0, lead);
  point -= static_cast<long>(lead);
  const long kept = point + 4;  // digits that make the scaled integer
  // Nineteen digits always fit in 64 unsigned bits; the signed range is checked after rounding.
  if (kept > 19) return ParseResult::kOverflow;
  std::uint64_t scaled = 0;
  for (long i = 0; i < kept; ++i) {
    scaled =
        scaled * 10 + (i < static_cast<long>(digits.size()) ? static_cast<unsigned>(digits[i] - '0') : 0);
  }
  // Round on the digits that were cut off: to the nearest, ties to even.
  if (kept >= 0 && kept < static_cast<long>(digits.size())) {
    const int next = digits[kept] - '0';
    const bool rest = digits.find_first_not_of('0', kept + 1) != std::string::npos;
    if (next > 5 || (next == 5 && (rest || (scaled & 1) != 0))) ++scaled;
  } else if (kept < 0) {
    scaled = 0;  // every digit lies beyond the fourth decimal place, more than one place away
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  // A negative value may reach exactly 2^63, the magnitude of the most negative scaled integer.
  if (p.negative ? scaled > kLimit : scaled >= kLimit) return ParseResult::kOverflow;
  *out = Currency::FromScaled(p.negative ? static_cast<std::int64_t>(std::uint64_t{0} - scaled)
                                         : static_cast<std::int64_t>(scaled));
  return ParseResult::kOk;
}

ParseResult ParseInt64(std::string_view text, std::int64_t* out) {
  std::string_view s = TrimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return ParseResult::kInvalid;
  std::uint64_t v = 0;
  bool overflow = false;
  for (char c : s) {
    if (!IsDigit(c)) return ParseResult::kInvalid;
    // Once another digit could exceed the 64-bit range, accumulation stops, but the remaining
    // characters are still checked. An overlong number with a letter further on is therefore
    // invalid, not an overflow.
    if (v > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) overflow = true;
    if (!overflow) v = v * 10 + static_cast<unsigned>(c - '0');
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (overflow || (negative ? v > kLimit : v >= kLimit)) return ParseResult::kOverflow;
  *out = negative ? static_cast<std::int64_t>(std::uint64_t{0} - v) : static_cast<std::int64_t>(v);
  return ParseResult::kOk;
}

ParseResult ParseDate(std::string_view text, double* out) {
  const std::string_view s = TrimBlanks(text);
  std::size_t pos = 0;
  long d, m, y;
  double time = 0;
  // Time alone: "h:n[:s]" on day 0.
  std::size_t probe = 0;
  long first;
  // A probe with its own position decides the form. One or two digits followed by ':' mean a time
  // alone, which is then read again from the start; otherwise the text must be a date.
  if (ReadField(s, &probe, 2, &first) && probe < s.size() && s[probe] == ':') {
    if (!ReadTime(s, &pos, &time) || pos != s.size()) return ParseResult::kInvalid;
    *out = time;
    return ParseResult::kOk;
  }
  if (!ReadField(s, &pos, 2, &d) || pos >= s.size() || s[pos++] != '/') return ParseResult::kInvalid;
  if (!ReadField(s, &pos, 2, &m) || pos >= s.size() || s[pos++] != '/') return ParseResult::kInvalid;
  const std::size_t year_start = pos;
  // The year needs exactly four digits, so "1/1/99" fails, while the day and month take one or
  // two.
  if (!ReadField(s, &pos, 4, &y) || pos - year_start != 4) return ParseResult::kInvalid;
  // The leap rule uses the parsed year, so "29/02/1900" fails and "29/02/2000" passes.
  if (m < 1 || m > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(m)) ||
      y < 1)
    return ParseResult::kInvalid;
  if (pos < s.size()) {
    // At least one space must separate the date from the time; any number of further spaces is
    // skipped.
    if (s[pos++] != ' ') return ParseResult::kInvalid;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (!ReadTime(s, &pos, &time) || pos != s.size()) return ParseResult::kInvalid;
  }
  // DaysFromCivil counts from 1970, so subtracting the negative offset moves the base to
  // 30/12/1899. For example, 01/01/1900 gives -25567 + 25569 = 2.
  const double days = static_cast<double>(
      DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDaysFrom1970To1899);
  // Before 30/12/1899 the time counts away from zero, as the date part is negative.
  *out = days < 0 ? days - time : days + time;
  return ParseResult::kOk;
}

}  // namespace platform::variant
