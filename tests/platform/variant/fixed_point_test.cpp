// The exact 128-bit products and quotients behind Currency, and the error families.
#include <gtest/gtest.h>

#include <limits>

#include "platform/variant/currency.h"
#include "platform/variant/errors.h"
#include "platform/variant/operations.h"
#include "platform/variant/wide_math.h"

namespace platform::variant {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct MulDivCase {
  std::int64_t a, b, c;
  bool fits;
  std::int64_t expected;
};

// Each case is a*b/c rounded half to even, computed on the exact product. The fast and portable
// versions must agree. On overflow or a zero divisor both return false and leave the output alone,
// which the 12345 sentinel checks. For example, kMin*-1 is 2^63, one more than kMax.
TEST(FixedPointTest, MulDivRoundsToNearestTiesToEvenOnTheExactProduct) {
  const MulDivCase cases[] = {
      {1, 5, 10, true, 0},             // 0.5 -> 0
      {3, 5, 10, true, 2},             // 1.5 -> 2
      {5, 5, 10, true, 2},             // 2.5 -> 2
      {-5, 5, 10, true, -2},           // -2.5 -> -2
      {-3, 5, 10, true, -2},           // -1.5 -> -2
      {7, 1, -2, true, -4},            // -3.5 -> -4
      {-7, -1, 2, true, 4},            //  3.5 -> 4
      {2, 1, 3, true, 1},              // 0.67 -> 1
      {kMax, kMax, kMax, true, kMax},  // needs the 128-bit product
      {kMin, 1, 1, true, kMin},
      {kMin, -1, 1, false, 0},  // 2^63 does not fit
      {kMax, 2, 1, false, 0},
      {kMin, kMin, kMin, true, kMin},
      {kMax, 10000, 10000, true, kMax},
      {1, 1, 0, false, 0},  // no divisor
      {0, kMax, -3, true, 0},
  };
  for (const MulDivCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    // The sentinel is set before each call so that a write on failure would be seen.
    std::int64_t fast = 12345, portable = 12345;
    EXPECT_EQ(detail::MulDivRound(c.a, c.b, c.c, &fast), c.fits);
    EXPECT_EQ(detail::MulDivRoundPortable(c.a, c.b, c.c, &portable), c.fits);
    if (c.fits) {
      EXPECT_EQ(fast, c.expected);
      EXPECT_EQ(portable, c.expected);
    } else {
      EXPECT_EQ(fast, 12345) << "left alone on overflow";
      EXPECT_EQ(portable, 12345);
    }
  }
}

// Currency holds its value times 10000 in an int64. 922337203685477 scales to 9223372036854770000,
// which fits; one more whole unit passes kMax and fails.
TEST(FixedPointTest, CurrencyRangeEdges) {
  Currency c;
  EXPECT_TRUE(CurrencyFromInt64(922337203685477, &c));
  EXPECT_EQ(c.Scaled(), 9223372036854770000);
  EXPECT_FALSE(CurrencyFromInt64(922337203685478, &c));
  EXPECT_FALSE(CurrencyFromDouble(std::numeric_limits<double>::infinity(), &c));
  EXPECT_FALSE(CurrencyFromDouble(std::numeric_limits<double>::quiet_NaN(), &c));
  // 922337203685477.6 scales to 9223372036854776000, above kMax of 9223372036854775807.
  // -922337203685477.5 scales to -9223372036854775000, which is within kMin.
  EXPECT_FALSE(CurrencyFromDouble(922337203685477.6, &c));
  EXPECT_TRUE(CurrencyFromDouble(-922337203685477.5, &c));
  // kMin scaled is -922337203685477.5808 and kMax is 922337203685477.5807. Both fractions are
  // above one half, so rounding moves away from zero by one.
  EXPECT_EQ(CurrencyRoundToInt64(Currency::FromScaled(kMin)), -922337203685477 - 1);
  EXPECT_EQ(CurrencyRoundToInt64(Currency::FromScaled(kMax)), 922337203685477 + 1);
  // kMax times 2.0000 overflows, and kMax divided by 0.5000 doubles it and overflows too.
  EXPECT_FALSE(CurrencyMultiply(Currency::FromScaled(kMax), Currency::FromScaled(20000), &c));
  EXPECT_FALSE(CurrencyDivide(Currency::FromScaled(kMax), Currency::FromScaled(5000), &c));
}

TEST(FixedPointTest, VariantErrorsAndArithmeticErrorsAreSeparateFamilies) {
  // The interpreter reports a VariantError as "Type mismatch"; arithmetic failures keep their message.
  try {
    // Two integers divided with Divide raise the message that names floating point division;
    // IntDivide below has its own message.
    Divide(Variant::FromInteger(1), Variant::FromInteger(0));
    FAIL();
  } catch (const VariantError&) {
    FAIL() << "a division by zero is no variant error";
  } catch (const ArithmeticError& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
  try {
    IntDivide(Variant::FromInteger(1), Variant::FromInteger(0));
    FAIL();
  } catch (const ArithmeticError& e) {
    EXPECT_STREQ(e.what(), "Division by zero");
  }
  try {
    // kMax plus 1 raises an integer overflow instead of widening the result.
    Add(Variant::FromInt64(kMax), Variant::FromInteger(1));
    FAIL();
  } catch (const ArithmeticError& e) {
    EXPECT_STREQ(e.what(), "Integer overflow");
  }
  try {
    // "abc" cannot be read as the Double the addition needs, so it is a VariantError. "1E400" is a
    // number too large for a double, which gives a separate overflow message.
    Add(Variant::FromString("abc"), Variant::FromInteger(1));
    FAIL();
  } catch (const VariantError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Double)");
  }
  try {
    Add(Variant::FromString("1E400"), Variant::FromInteger(1));
    FAIL();
  } catch (const VariantError& e) {
    EXPECT_STREQ(e.what(), "Overflow while converting variant of type (String) into type (Double)");
  }
  // 1e308 times 10 exceeds the double range; only the common base class Error is checked.
  EXPECT_THROW(Multiply(Variant::FromDouble(1e308), Variant::FromDouble(10)), Error);
}

}  // namespace
}  // namespace platform::variant
