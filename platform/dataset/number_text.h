#pragma once
// Numbers as a dataset field reads them from text and shows money, in the system's Brazilian
// number format: decimal comma, no thousands separator. The global C locale is never consulted.
// General number formats come from platform/db/value_text.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dataset {

// Integer text: optional leading blanks, optional sign, digits. Nothing else.
std::optional<std::int64_t> parseIntegerText(std::string_view text);

// Decimal text with a decimal comma and an optional exponent ("12,5", "-3", "1,5E3"), blanks
// allowed around it, converted exactly to value * 10^scale, rounded half away from zero.
// Empty or malformed text, or a value that does not fit, gives nothing.
std::optional<std::int64_t> parseScaledText(std::string_view text, int scale);

// The same syntax read as a double.
std::optional<double> parseFloatText(std::string_view text);

// unscaled / 10^scale with exactly `decimals` decimals, rounded half away from zero ("12,50").
std::string formatScaledFixed(std::int64_t unscaled, int scale, int decimals);

// unscaled / 10^from rescaled to 10^to, rounded half away from zero. Throws std::overflow_error.
std::int64_t rescale(std::int64_t unscaled, int from, int to);

// Round half to even, as the platform rounds a floating value to an integer.
std::int64_t roundToInteger(double value);

}  // namespace platform::dataset
