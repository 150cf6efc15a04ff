/*
 * Writes numbers in the system's decimal-comma format without asking the C locale. FormatDouble
 * rounds with std::to_chars to 15 significant digits in scientific form, then moves the comma
 * itself. FormatDecimal and FormatFixed print a Decimal from the digits of its unsigned magnitude,
 * which SplitDigits cuts into whole part and decimals. FormatFixed first narrows the scale through
 * Rescale when the value has more places than asked.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text/numbers.h"

namespace platform::text {
namespace {

constexpr int kSignificantDigits = 15;

// Subtracting from zero in unsigned arithmetic gives the magnitude even of the lowest int64, whose
// negation as a signed value would overflow.
std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The digits of a magnitude with `scale` of them after the separator: whole part and decimals.
void SplitDigits(std::uint64_t magnitude, int scale, std::string* whole, std::string* decimals) {
  std::string digits = std::to_string(magnitude);
  if (scale <= 0) {
    *whole = digits;
    decimals->clear();
    return;
  }
  const auto places = static_cast<std::size_t>(scale);
  // Pads with zeros so at least one whole digit is left: magnitude 5 at scale 3 becomes "0005",
  // split into "0" and "005".
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  *whole = digits.substr(0, digits.size() - places);
  *decimals = digits.substr(digits.size() - places);
}

}  // namespace

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero compares equal here too, so it is written "0" with no sign.
  if (value == 0) return "0";
  // d.dddddddddddddde±x: the first 15 significant digits, rounded.
  char buf[64];
  // Precision 14 after the point gives 15 significant digits in all.
  const auto res =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const bool negative = sci.front() == '-';
  std::string digits;
  std::size_t i = negative ? 1 : 0;
  for (; sci[i] != 'e'; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  int exponent = 0;
  // The plus sign is skipped because std::from_chars does not read one; a minus it reads itself.
  std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // 1234,5 comes out as "1.23450000000000e+03": digits "12345", exponent 3, point 4, so "1234,5".
  const int point = exponent + 1;  // digits before the decimal comma
  // 1E15 has point 16 and 0,00001 point -4, so both take an exponent; 0,0001 has point -3 and is
  // written "0,0001".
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
    // Fewer digits than places before the comma: 1E14 is the digit "1" followed by 14 zeros.
    if (digits.size() <= p) {
      out += digits;
      out.append(p - digits.size(), '0');
    } else {
      out.append(digits, 0, p);
      out += ',';
      out.append(digits, p);
    }
  }
  return out;
}

std::string FormatDecimal(Decimal value, Separator separator) {
  std::string whole, decimals;
  SplitDigits(Magnitude(value.unscaled), value.scale, &whole, &decimals);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  std::string out = value.unscaled < 0 ? "-" : "";
  out += whole;
  if (!decimals.empty()) {
    out += separator == Separator::kPoint ? '.' : ',';
    out += decimals;
  }
  return out;
}

std::string FormatFixed(Decimal value, int decimals, Ties ties) {
  std::uint64_t magnitude = Magnitude(value.unscaled);
  int scale = value.scale;
  // Fewer places than asked need no rounding; zeros are appended below instead: 125 at scale 1
  // with 2 decimals gives "12,50".
  if (scale > decimals) {
    // Cutting places cannot overflow; the sign comes back below.
    std::int64_t cut = 0;
    Rescale(value.unscaled, scale, decimals, ties, &cut);
    magnitude = Magnitude(cut);
    scale = decimals;
  }
  std::string whole, places;
  SplitDigits(magnitude, scale, &whole, &places);
  places.append(static_cast<std::size_t>(decimals - scale), '0');
  // The sign comes from the original value, since the magnitude kept no sign.
  std::string out = value.unscaled < 0 && magnitude != 0 ? "-" : "";
  out += whole;
  if (decimals > 0) {
    out += ',';
    out += places;
  }
  return out;
}

}  // namespace platform::text
