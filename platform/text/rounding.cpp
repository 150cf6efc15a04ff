/*
 * Rounds doubles to whole numbers and moves scaled decimal integers between scales, with halves
 * going by the chosen tie rule. 128-bit arithmetic holds the powers of ten and the products that
 * pass 64 bits, and each failure returns false with *out unchanged.
 */
#include "platform/text/rounding.h"

#include <cmath>
#include <limits>

namespace platform::text {
namespace {

using Wide = __int128;

Wide PowerOfTen(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

bool FitsInt64(Wide v) {
  return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

}  // namespace

bool RoundToInteger(double value, Ties ties, std::int64_t* out) {
  if (!std::isfinite(value)) return false;
  double whole = std::trunc(value);
  const double rest = std::fabs(value - whole);
  const bool odd = std::fmod(whole, 2.0) != 0;
  // For example 2.5 gives whole 2, which is even, so kToEven keeps 2; 3.5 gives odd 3, which
  // rounds to 4; -2.5 rounded away from zero gives -3.
  if (rest > 0.5 || (rest == 0.5 && (ties == Ties::kAwayFromZero || odd))) whole += value < 0 ? -1 : 1;
  if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) return false;
  *out = static_cast<std::int64_t>(whole);
  return true;
}

bool Rescale(std::int64_t unscaled, int from, int to, Ties ties, std::int64_t* out) {
  if (to >= from) {
    if (unscaled == 0) {
      *out = 0;
      return true;
    }
    // 10^19 times any nonzero value is past the 64-bit range.
    if (to - from > 18) return false;
    const Wide v = static_cast<Wide>(unscaled) * PowerOfTen(to - from);
    if (!FitsInt64(v)) return false;
    *out = static_cast<std::int64_t>(v);
    return true;
  }
  // More than 38 places cut leave nothing of any 64-bit number, not even a half.
  if (from - to > 38) {
    *out = 0;
    return true;
  }
  const Wide divisor = PowerOfTen(from - to);
  Wide quotient = unscaled / divisor;
  const Wide twice = (unscaled % divisor) * 2;  // same sign as unscaled
  const Wide twice_magnitude = twice < 0 ? -twice : twice;
  const bool odd = quotient % 2 != 0;
  // For example, from 2 to 0, 1234 gives quotient 12 and twice 68, below 100, so 12; 1250 gives
  // twice 100, a tie, and even 12 stays under kToEven.
  if (twice_magnitude > divisor || (twice_magnitude == divisor && (ties == Ties::kAwayFromZero || odd)))
    quotient += unscaled < 0 ? -1 : 1;
  *out = static_cast<std::int64_t>(quotient);
  return true;
}

}  // namespace platform::text
