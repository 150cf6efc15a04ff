#include "platform/db/value_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::db {
namespace {

constexpr std::array<std::int64_t, 19> kPowersOfTen = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL,
};

std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

std::string twoDigits(int v) {
  char buf[3] = {char('0' + (v / 10) % 10), char('0' + v % 10), 0};
  return buf;
}

std::string_view skipLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view trimBlanks(std::string_view text) {
  text = skipLeadingBlanks(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Scientific digits of a double with 15 significant digits: mantissa digits without trailing
// zeros and the decimal exponent of the first digit.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Digits significantDigits(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string_view s(buf, res.ptr - buf);
  Digits d;
  if (!s.empty() && s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  auto e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digits += c;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

[[noreturn]] void invalid(std::string_view text, const char* what) {
  throw DatabaseError("'" + std::string(text) + "' is not a valid " + what + " value");
}

long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::string decimalToText(const Decimal& value) {
  std::string digits = std::to_string(magnitude(value.unscaled));
  std::string result;
  if (value.scale > 0) {
    if (digits.size() <= static_cast<std::size_t>(value.scale))
      digits.insert(0, value.scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - value.scale);
    std::string fraction = digits.substr(digits.size() - value.scale);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    result = fraction.empty() ? whole : whole + "," + fraction;
  } else {
    result = digits;
  }
  if (value.unscaled < 0) result.insert(0, "-");
  return result;
}

std::string doubleToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  Digits d = significantDigits(value);
  std::string out = d.negative ? "-" : "";
  if (d.exponent >= 15 || d.exponent < -4) {
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "," + d.digits.substr(1);
    out += "E" + std::to_string(d.exponent);
    return out;
  }
  if (d.exponent < 0) {
    out += "0," + std::string(-d.exponent - 1, '0') + d.digits;
    return out;
  }
  std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= whole) {
    out += d.digits + std::string(whole - d.digits.size(), '0');
  } else {
    out += d.digits.substr(0, whole) + "," + d.digits.substr(whole);
  }
  return out;
}

std::string dateToText(const DateTime& v) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", v.year);
  return twoDigits(v.day) + "/" + twoDigits(v.month) + "/" + year;
}

std::string timeToText(const DateTime& v) {
  return twoDigits(v.hour) + ":" + twoDigits(v.minute) + ":" + twoDigits(v.second);
}

std::string timestampToText(const DateTime& v) {
  if (v.hour == 0 && v.minute == 0 && v.second == 0 && v.fraction == 0) return dateToText(v);
  return dateToText(v) + " " + timeToText(v);
}

double dateTimeToDays(const DateTime& v) {
  const long days = daysFromCivil(v.year, v.month, v.day) - daysFromCivil(1899, 12, 30);
  const double dayFraction = (v.hour * 3600.0 + v.minute * 60.0 + v.second + v.fraction / 10000.0) / 86400.0;
  // The platform counts the time of day away from the base date also before it.
  return days >= 0 ? days + dayFraction : days - dayFraction;
}

double decimalToDouble(const Decimal& value) {
  if (value.scale <= 0) return static_cast<double>(value.unscaled);
  if (value.scale < static_cast<int>(kPowersOfTen.size()))
    return static_cast<double>(value.unscaled) / static_cast<double>(kPowersOfTen[value.scale]);
  return static_cast<double>(value.unscaled) / std::pow(10.0, value.scale);
}

std::int64_t decimalToInteger(const Decimal& value) {
  if (value.scale <= 0) return value.unscaled;
  if (value.scale >= static_cast<int>(kPowersOfTen.size())) return 0;
  const std::int64_t p = kPowersOfTen[value.scale];
  std::int64_t q = value.unscaled / p;
  const std::int64_t r = value.unscaled % p;
  if (r >= 0 ? 2 * static_cast<std::uint64_t>(r) >= static_cast<std::uint64_t>(p)
             : 2 * magnitude(r) >= static_cast<std::uint64_t>(p))
    q += r >= 0 ? 1 : -1;
  return q;
}

Decimal doubleToDecimal(double value) {
  if (!std::isfinite(value)) throw DatabaseError("'" + doubleToText(value) + "' is not a valid BCD value");
  if (value == 0) return {};
  Digits d = significantDigits(value);
  int scale = static_cast<int>(d.digits.size()) - 1 - d.exponent;
  if (scale < 0) scale = 0;
  if (scale > 18) scale = 18;
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, scale);
  Decimal out;
  if (res.ec != std::errc() || !parseDecimalText(std::string_view(buf, res.ptr - buf), out))
    throw DatabaseError("'" + doubleToText(value) + "' is not a valid BCD value");
  return out;
}

Decimal decimalAtScale(const Decimal& value, int scale) {
  if (scale < 0 || scale > 18) throw DatabaseError("Invalid decimal scale");
  Decimal out = value;
  while (out.scale < scale) {
    if (magnitude(out.unscaled) > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 10))
      throw DatabaseError("'" + decimalToText(value) + "' is not a valid BCD value");
    out.unscaled *= 10;
    ++out.scale;
  }
  if (out.scale > scale) {
    out.unscaled = decimalToInteger({out.unscaled, out.scale - scale});
    out.scale = scale;
  }
  return out;
}

std::string decimalToSqlText(const Decimal& value) {
  std::string text = decimalToText(value);
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

std::int64_t textToInteger(std::string_view text) {
  std::string_view s = skipLeadingBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) invalid(text, "integer");
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') invalid(text, "integer");
    if (v > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) invalid(text, "integer");
    v = v * 10 + (c - '0');
  }
  const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                       : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  if (v > limit) invalid(text, "integer");
  return negative ? static_cast<std::int64_t>(std::uint64_t(0) - v) : static_cast<std::int64_t>(v);
}

double textToDouble(std::string_view text) {
  std::string_view s = trimBlanks(text);
  std::string buf;
  for (char c : s) {
    if (c == '.') invalid(text, "floating point");
    buf += c == ',' ? '.' : c;
  }
  std::string_view b = buf;
  if (!b.empty() && b.front() == '+') b.remove_prefix(1);
  if (b.empty() ||
      !(std::isdigit(static_cast<unsigned char>(b.front())) || b.front() == '.' || b.front() == '-'))
    invalid(text, "floating point");
  double v = 0;
  auto res = std::from_chars(b.data(), b.data() + b.size(), v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != b.data() + b.size()) invalid(text, "floating point");
  return v;
}

Decimal textToDecimal(std::string_view text) {
  std::string buf(trimBlanks(text));
  for (char& c : buf)
    if (c == ',') c = '.';
  Decimal out;
  if (!parseDecimalText(buf, out)) invalid(text, "BCD");
  return out;
}

bool parseDecimalText(std::string_view text, Decimal& out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::uint64_t v = 0;
  int scale = 0, digits = 0;
  bool point = false, any = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    if (v == 0 && c == '0') {
      if (point) ++scale;
      continue;
    }
    if (++digits > 18) return false;
    v = v * 10 + (c - '0');
    if (point) ++scale;
  }
  if (!any || scale > 18) return false;
  out.unscaled = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  out.scale = scale;
  return true;
}

}  // namespace platform::db
