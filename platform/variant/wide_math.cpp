/*
 * Computes round(a * b / c) on magnitudes: the exact 128-bit product is divided by |c| and the
 * quotient is rounded half to even. Only then are the sign and range check applied. The compiler's
 * 128-bit type is used when present; otherwise a schoolbook multiply and bitwise long division do
 * the same.
 */
#include "platform/variant/wide_math.h"

#include <limits>

namespace platform::variant::detail {

namespace {

struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

U128 Mul64(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  // Four 32-by-32 partial products, each below 2^64; mid holds three terms below 2^32, so it
  // cannot overflow and its top carries into hi.
  const std::uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  U128 r;
  r.lo = (mid << 32) | (ll & 0xFFFFFFFFu);
  r.hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
  return r;
}

// Shift-and-subtract division of a 128-bit number by a 64-bit one.
void DivMod(U128 n, std::uint64_t d, U128* q, std::uint64_t* rem) {
  U128 quot;
  std::uint64_t r = 0;
  for (int i = 127; i >= 0; --i) {
    const std::uint64_t bit = i >= 64 ? (n.hi >> (i - 64)) & 1 : (n.lo >> i) & 1;
    // With r's top bit set the shift pushes it past 2^64, so it surely exceeds d; the wrapped
    // subtraction still leaves the true remainder.
    const bool carry = (r >> 63) != 0;
    r = (r << 1) | bit;
    if (carry || r >= d) {
      r -= d;
      if (i >= 64) {
        quot.hi |= std::uint64_t{1} << (i - 64);
      } else {
        quot.lo |= std::uint64_t{1} << i;
      }
    }
  }
  *q = quot;
  *rem = r;
}

std::uint64_t Magnitude(std::int64_t v) {
  // Unsigned negation gives 2^63 for the int64 minimum without overflow.
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Applies the sign and the range check to a rounded magnitude.
bool Signed(bool negative, U128 magnitude, std::int64_t* out) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  if (magnitude.hi != 0) return false;
  if (negative) {
    // A negative result may reach 2^63, the int64 minimum; a positive one must stay below it.
    if (magnitude.lo > kLimit) return false;
    *out = static_cast<std::int64_t>(std::uint64_t{0} - magnitude.lo);
  } else {
    if (magnitude.lo >= kLimit) return false;
    *out = static_cast<std::int64_t>(magnitude.lo);
  }
  return true;
}

bool RoundUp(std::uint64_t rem, std::uint64_t divisor, bool quotient_odd) {
  // rem < divisor <= 2^63, so 2 * rem does not wrap.
  const std::uint64_t twice = rem * 2;
  return twice > divisor || (twice == divisor && quotient_odd);
}

}  // namespace

bool MulDivRoundPortable(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t* out) {
  if (c == 0) return false;
  // The sign is the parity of the three signs; a zero factor makes the product 0, which is never
  // negative.
  const bool negative = a != 0 && b != 0 && ((a < 0) != (b < 0)) != (c < 0);
  const std::uint64_t divisor = Magnitude(c);
  U128 q;
  std::uint64_t rem;
  DivMod(Mul64(Magnitude(a), Magnitude(b)), divisor, &q, &rem);
  // Example: 7 * 3 / 2 gives quotient 10, remainder 1; twice the remainder equals the divisor and
  // 10 is even, so the result stays 10, or -10 for -7.
  if (RoundUp(rem, divisor, (q.lo & 1) != 0)) {
    // A wrap of the low word carries into the high word.
    if (++q.lo == 0) ++q.hi;
  }
  return Signed(negative, q, out);
}

bool MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t* out) {
#if defined(__SIZEOF_INT128__)
  if (c == 0) return false;
  const bool negative = a != 0 && b != 0 && ((a < 0) != (b < 0)) != (c < 0);
  const std::uint64_t divisor = Magnitude(c);
  const unsigned __int128 product =
      static_cast<unsigned __int128>(Magnitude(a)) * static_cast<unsigned __int128>(Magnitude(b));
  unsigned __int128 q = product / divisor;
  const auto rem = static_cast<std::uint64_t>(product % divisor);
  if (RoundUp(rem, divisor, (q & 1) != 0)) ++q;
  U128 m;
  m.hi = static_cast<std::uint64_t>(q >> 64);
  m.lo = static_cast<std::uint64_t>(q);
  return Signed(negative, m, out);
#else
  return MulDivRoundPortable(a, b, c, out);
#endif
}

}  // namespace platform::variant::detail
