#pragma once
// Names the platform's component stream writes for some integer values: the standard colours
// ("clRed", "clWindowText") and the font character sets ("DEFAULT_CHARSET"). Names compare
// ignoring ASCII case, as the platform reads them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace support {

// The standard colour name of a value ("clRed"), or nothing; and the reverse.
std::optional<std::string_view> colorName(std::int32_t color);
std::optional<std::int32_t> colorOfName(std::string_view name);
// The same for font charsets ("DEFAULT_CHARSET" = 1).
std::optional<std::string_view> charsetName(int charset);
std::optional<int> charsetOfName(std::string_view name);

}  // namespace support
