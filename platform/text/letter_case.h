#pragma once
// Letter case of Windows-1252 text, from our own table: the process locale is never asked.

#include <array>
#include <string>
#include <string_view>

namespace platform::text {

namespace detail {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 32);
  // à..þ to À..Þ, except the division sign; ß has no single-byte capital and stays.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) table[c] = static_cast<unsigned char>(c - 32);
  table[0x9A] = 0x8A;  // š
  table[0x9C] = 0x8C;  // œ
  table[0x9E] = 0x8E;  // ž
  table[0xFF] = 0x9F;  // ÿ
  return table;
}

inline constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

}  // namespace detail

// Which letters change case.
enum class Letters {
  kWindows1252,  // ASCII and the accented letters of Windows-1252
  kAscii,        // "a" to "z" only
};

// The upper-case form of one Windows-1252 character.
constexpr char UpperOf(char c) {
  return static_cast<char>(detail::kUpper[static_cast<unsigned char>(c)]);
}

// The text in upper case, length unchanged.
std::string UpperCase(std::string_view text, Letters letters);

// Equal ignoring the case of the letters named (texts of different lengths never are).
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b, Letters letters) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const bool ascii = (a[i] >= 'a' && a[i] <= 'z') || (a[i] >= 'A' && a[i] <= 'Z');
    if ((letters == Letters::kAscii && !ascii) || UpperOf(a[i]) != UpperOf(b[i])) return false;
  }
  return true;
}

}  // namespace platform::text
