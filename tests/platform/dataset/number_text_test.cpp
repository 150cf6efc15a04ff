// Numbers in the Brazilian format: decimal comma, general format of 15 digits.

#include <gtest/gtest.h>

#include "platform/dataset/number_text.h"

namespace platform::dataset {
namespace {

TEST(NumberText, FloatsInGeneralFormat) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},           {12.5, "12,5"},           {-12.5, "-12,5"},    {0.1 + 0.2, "0,3"},
      {1e20, "1E20"},     {1.5e-7, "1,5E-7"},       {0.00005, "0,00005"}, {1e15, "1E15"},
      {1e14, "100000000000000"}, {2.0 / 3.0, "0,666666666666667"}, {123456789012345678.0, "1,23456789012346E17"}};
  for (auto [value, text] : cases) EXPECT_EQ(formatFloat(value), text) << value;
}

TEST(NumberText, ScaledValuesReadAndWritten) {
  const std::tuple<const char*, int, std::optional<std::int64_t>> reads[] = {
      {"12,5", 4, 125000},  {"0,00005", 4, 1},      {"-0,00005", 4, -1}, {"0,00004", 4, 0},
      {"1,23456E2", 4, 1234560}, {" 7 ", 2, 700}, {"1.5", 2, std::nullopt}, {"", 2, std::nullopt},
      {"1,2,3", 2, std::nullopt}, {"99999999999999999999", 0, std::nullopt}, {"-9,995", 2, -1000}};
  for (auto [text, scale, expected] : reads) EXPECT_EQ(parseScaledText(text, scale), expected) << text;

  EXPECT_EQ(formatScaled(125000, 4), "12,5");
  EXPECT_EQ(formatScaled(-5, 2), "-0,05");
  EXPECT_EQ(formatScaled(700, 2), "7");
  EXPECT_EQ(formatScaledFixed(125000, 4, 2), "12,50");
  EXPECT_EQ(formatScaledFixed(-49, 4, 2), "0,00");
  EXPECT_EQ(rescale(-15, 1, 0), -2);
  EXPECT_EQ(rescale(15, 1, 0), 2);
  EXPECT_EQ(parseIntegerText("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parseIntegerText("9223372036854775808"), std::nullopt);
  EXPECT_EQ(parseIntegerText("1 "), std::nullopt);
}

}  // namespace
}  // namespace platform::dataset
