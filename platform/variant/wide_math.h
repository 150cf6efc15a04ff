#pragma once

#include <cstdint>
#include <limits>

namespace platform::variant::detail {

// Checked 64-bit arithmetic: false on overflow, *out untouched.
inline bool CheckedAdd(std::int64_t a, std::int64_t b, std::int64_t* out) {
#if defined(__GNUC__) || defined(__clang__)
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return false;
  *out = r;
  return true;
#else
  if ((b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) ||
      (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b))
    return false;
  *out = a + b;
  return true;
#endif
}

inline bool CheckedSubtract(std::int64_t a, std::int64_t b, std::int64_t* out) {
#if defined(__GNUC__) || defined(__clang__)
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return false;
  *out = r;
  return true;
#else
  if ((b < 0 && a > std::numeric_limits<std::int64_t>::max() + b) ||
      (b > 0 && a < std::numeric_limits<std::int64_t>::min() + b))
    return false;
  *out = a - b;
  return true;
#endif
}

// round(a * b / c) to the nearest, ties to even, computed on the exact 128-bit product.
// False when c is zero or the result does not fit in 64 bits.
bool MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t* out);

inline bool CheckedMultiply(std::int64_t a, std::int64_t b, std::int64_t* out) {
#if defined(__GNUC__) || defined(__clang__)
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return false;
  *out = r;
  return true;
#else
  return MulDivRound(a, b, 1, out);
#endif
}

// The same as MulDivRound without a compiler's 128-bit integer, for builds that have none; always
// compiled so that the tests hold both against each other.
bool MulDivRoundPortable(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t* out);

}  // namespace platform::variant::detail
