#pragma once

#include <compare>
#include <cstdint>

namespace platform::variant {

// Fixed point with four decimals: a 64-bit integer holding the value times 10,000. Money in formulas and
// totalizers is kept this way so that sums of prices do not drift.
class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromScaled(std::int64_t scaled) {
    Currency c;
    c.scaled_ = scaled;
    return c;
  }

  constexpr std::int64_t Scaled() const { return scaled_; }
  double ToDouble() const { return static_cast<double>(scaled_) / kScale; }

  friend constexpr bool operator==(Currency, Currency) = default;
  friend constexpr auto operator<=>(Currency, Currency) = default;

 private:
  std::int64_t scaled_ = 0;
};

// Exact operations on the scaled integers. Each returns false, and leaves *out alone, when the result
// does not fit in the 64-bit range; rounding is to the nearest, ties to even.
bool CurrencyAdd(Currency a, Currency b, Currency* out);
bool CurrencySubtract(Currency a, Currency b, Currency* out);
bool CurrencyMultiply(Currency a, Currency b, Currency* out);
bool CurrencyDivide(Currency a, Currency b, Currency* out);  // b must not be zero
bool CurrencyFromInt64(std::int64_t value, Currency* out);
bool CurrencyFromDouble(double value, Currency* out);  // false also for NaN and infinities

// Rounds a scaled currency to a whole number, to the nearest with ties to even.
std::int64_t CurrencyRoundToInt64(Currency value);

}  // namespace platform::variant
