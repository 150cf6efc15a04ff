// Numbers read from text in the Brazilian format (decimal comma) and money with two decimals.

#include <gtest/gtest.h>

#include "platform/dataset/number_text.h"

namespace platform::dataset {
namespace {

// Checks conversion between text with a decimal comma and integers scaled by a power of ten:
// reading rounds halves away from zero and rejects a dot, empty text, a second comma or overflow,
// while formatting, rescaling and the 64-bit integer reader are checked at their edges.
TEST(NumberText, ScaledValuesReadAndWritten) {
  const std::tuple<const char*, int, std::optional<std::int64_t>> reads[] = {
      {"12,5", 4, 125000},        {"0,00005", 4, 1},
      {"-0,00005", 4, -1},        {"0,00004", 4, 0},
      {"1,23456E2", 4, 1234560},  {" 7 ", 2, 700},
      {"1.5", 2, std::nullopt},   {"", 2, std::nullopt},
      {"1,2,3", 2, std::nullopt}, {"99999999999999999999", 0, std::nullopt},
      {"-9,995", 2, -1000}};
  for (auto [text, scale, expected] : reads) EXPECT_EQ(parseScaledText(text, scale), expected) << text;

  EXPECT_EQ(formatScaledFixed(125000, 4, 2), "12,50");
  EXPECT_EQ(formatScaledFixed(-49, 4, 2), "0,00");
  // -1,5 goes to -2 and 1,5 to 2, so rescaling also rounds halves away from zero.
  EXPECT_EQ(rescale(-15, 1, 0), -2);
  EXPECT_EQ(rescale(15, 1, 0), 2);
  EXPECT_EQ(parseIntegerText("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parseIntegerText("9223372036854775808"), std::nullopt);
  EXPECT_EQ(parseIntegerText("1 "), std::nullopt);
}

}  // namespace
}  // namespace platform::dataset
