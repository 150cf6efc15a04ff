#pragma once
// Exact decimals and the rounding of numbers to fewer places.

#include <cstdint>

namespace platform::text {

// How a number that lies exactly halfway between two results is rounded.
enum class Ties {
  kToEven,        // to the even neighbour: 2,5 gives 2 and 3,5 gives 4
  kAwayFromZero,  // to the neighbour farther from zero: 2,5 gives 3 and -2,5 gives -3
};

// An exact decimal: unscaled / 10^scale.
struct Decimal {
  std::int64_t unscaled = 0;
  int scale = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// The whole number nearest to `value`, a tie rounded as `ties` says. False, with *out untouched, for
// NaN, the infinities and numbers outside the 64-bit range.
bool RoundToInteger(double value, Ties ties, std::int64_t* out);

// unscaled / 10^from expressed in units of 10^-to: places added are exact, places cut are rounded as
// `ties` says. False, with *out untouched, when the result does not fit 64 bits.
bool Rescale(std::int64_t unscaled, int from, int to, Ties ties, std::int64_t* out);

}  // namespace platform::text
