#pragma once
// Names of the interpreter compare without regard to letter case (Windows-1252 letters, accented
// ones included) and only when they have the same length.

#include <array>
#include <cstdint>
#include <string_view>

namespace interpreter {

namespace detail {
constexpr std::array<std::uint8_t, 256> MakeUpperCaseTable() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<std::uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 32);
  // Latin-1 range: 0xE0..0xFE map to 0xC0..0xDE, except the division sign 0xF7.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<std::uint8_t>(c - 32);
  t[0x9A] = 0x8A;  // s caron
  t[0x9C] = 0x8C;  // oe
  t[0x9E] = 0x8E;  // z caron
  t[0xFF] = 0x9F;  // y diaeresis
  return t;
}
inline constexpr std::array<std::uint8_t, 256> kUpperCase = MakeUpperCaseTable();
}  // namespace detail

// Upper-case form of a Windows-1252 character.
constexpr char FoldCase(char c) {
  return static_cast<char>(detail::kUpperCase[static_cast<std::uint8_t>(c)]);
}

// True when both have the same length and are equal ignoring case. Each text compares only up to
// its first NUL character.
constexpr bool SameIdentifier(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char ca = a[i];
    const char cb = b[i];
    // The comparison ends at the first NUL of either text; equal only if both end there.
    if (ca == '\0' || cb == '\0') return ca == cb;
    if (ca != cb && FoldCase(ca) != FoldCase(cb)) return false;
  }
  return true;
}

}  // namespace interpreter
