// Numbers of the database layer: exact decimals, and text read strictly with the layer's errors.
#include "platform/db/value_text.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::db;

TEST(ValueText, RoundingAndConversions) {
  // The expected decimal is the one written in the source: 0.1 gives unscaled 1 at scale 1, and -3
  // gives scale 0.
  EXPECT_EQ(doubleToDecimal(0.1), (Decimal{1, 1}));
  EXPECT_EQ(doubleToDecimal(1234.5678), (Decimal{12345678, 4}));
  EXPECT_EQ(doubleToDecimal(-3), (Decimal{-3, 0}));
  // A driver's numeric text brought to the column's scale.
  EXPECT_EQ(decimalAtScale({1225, 2}, 4), (Decimal{122500, 4}));
  // Lowering the scale rounds. 1.23456 becomes 1.2346, and -1.23455, an exact tie, becomes
  // -1.2346, so ties go away from zero.
  EXPECT_EQ(decimalAtScale({123456, 5}, 4), (Decimal{12346, 4}));
  EXPECT_EQ(decimalAtScale({-123455, 5}, 4), (Decimal{-12346, 4}));
  // Moving INT64_MAX up four places overflows, and that raises DatabaseError instead of wrapping.
  EXPECT_THROW(decimalAtScale({INT64_MAX, 0}, 4), DatabaseError);
  EXPECT_DOUBLE_EQ(decimalToDouble({1222155, 4}), 122.2155);
}

TEST(ValueText, TextConvertsStrictly) {
  // Integers accept leading spaces. A trailing space is rejected, as the first bad case below
  // shows.
  EXPECT_EQ(textToInteger("  42"), 42);
  EXPECT_EQ(textToInteger("-7"), -7);
  // Doubles take a comma as separator, and spaces on both sides. A point is rejected, as the
  // '12.5' case below shows.
  EXPECT_DOUBLE_EQ(textToDouble("12,5"), 12.5);
  EXPECT_DOUBLE_EQ(textToDouble(" 1,5E2 "), 150);
  EXPECT_EQ(textToDecimal("1234,5"), (Decimal{12345, 1}));
  // Decimals accept either a comma or a point and keep the scale as written.
  EXPECT_EQ(textToDecimal("-0.25"), (Decimal{-25, 2}));
}

TEST(ValueText, BadTextRaisesThePlatformsMessage) {
  struct Case {
    const char* text;
    int kind;  // 0 integer, 1 double, 2 decimal
    const char* message;
  } cases[] = {
      {"42 ", 0, "'42 ' is not a valid integer value"},
      {"", 0, "'' is not a valid integer value"},
      {"1,5", 0, "'1,5' is not a valid integer value"},
      {"99999999999999999999", 0, "'99999999999999999999' is not a valid integer value"},
      {"12.5", 1, "'12.5' is not a valid floating point value"},
      {"abc", 1, "'abc' is not a valid floating point value"},
      {"", 1, "'' is not a valid floating point value"},
      {"1.234,5", 2, "'1.234,5' is not a valid BCD value"},
  };
  // Each bad text must throw DatabaseError with exactly the listed what(). Reaching ADD_FAILURE
  // means that nothing was thrown.
  for (const auto& c : cases) {
    try {
      if (c.kind == 0) textToInteger(c.text);
      if (c.kind == 1) textToDouble(c.text);
      if (c.kind == 2) textToDecimal(c.text);
      ADD_FAILURE() << c.text;
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
