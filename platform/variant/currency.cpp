#include "platform/variant/currency.h"

#include <cmath>
#include <limits>

#include "platform/text/rounding.h"
#include "platform/variant/wide_math.h"

namespace platform::variant {

namespace text = platform::text;

bool CurrencyAdd(Currency a, Currency b, Currency* out) {
  std::int64_t r;
  if (!detail::CheckedAdd(a.Scaled(), b.Scaled(), &r)) return false;
  *out = Currency::FromScaled(r);
  return true;
}

bool CurrencySubtract(Currency a, Currency b, Currency* out) {
  std::int64_t r;
  if (!detail::CheckedSubtract(a.Scaled(), b.Scaled(), &r)) return false;
  *out = Currency::FromScaled(r);
  return true;
}

bool CurrencyMultiply(Currency a, Currency b, Currency* out) {
  std::int64_t r;
  if (!detail::MulDivRound(a.Scaled(), b.Scaled(), Currency::kScale, &r)) return false;
  *out = Currency::FromScaled(r);
  return true;
}

bool CurrencyDivide(Currency a, Currency b, Currency* out) {
  std::int64_t r;
  if (!detail::MulDivRound(a.Scaled(), Currency::kScale, b.Scaled(), &r)) return false;
  *out = Currency::FromScaled(r);
  return true;
}

bool CurrencyFromInt64(std::int64_t value, Currency* out) {
  std::int64_t r;
  if (!detail::CheckedMultiply(value, Currency::kScale, &r)) return false;
  *out = Currency::FromScaled(r);
  return true;
}

bool CurrencyFromDouble(double value, Currency* out) {
  if (!std::isfinite(value)) return false;
  // Scaled in extended precision where the machine has it, so that the product keeps the bits that
  // decide a tie and a stored value comes out as it always has, then rounded to the nearest with
  // ties to even.
  const long double scaled = static_cast<long double>(value) * Currency::kScale;
  long double whole = std::floor(scaled);
  const long double fraction = scaled - whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (whole >= kLimit || whole < -kLimit) return false;
  *out = Currency::FromScaled(static_cast<std::int64_t>(whole));
  return true;
}

std::int64_t CurrencyRoundToInt64(Currency value) {
  std::int64_t whole = 0;
  text::Rescale(value.Scaled(), 4, 0, text::Ties::kToEven, &whole);  // cutting places always fits
  return whole;
}

}  // namespace platform::variant
