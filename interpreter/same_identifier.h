#pragma once
// Names of the interpreter compare without regard to letter case (Windows-1252 letters, accented
// ones included) and only when they have the same length.

#include <string>
#include <string_view>

#include "platform/text/letter_case.h"

namespace interpreter {

// True when both have the same length and are equal ignoring case. Each text compares only up to
// its first NUL character.
constexpr bool SameIdentifier(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char ca = a[i];
    const char cb = b[i];
    // The comparison ends at the first NUL of either text; equal only if both end there.
    if (ca == '\0' || cb == '\0') return ca == cb;
    if (ca != cb && platform::text::UpperOf(ca) != platform::text::UpperOf(cb)) return false;
  }
  return true;
}

// The key of a name in a hashed lookup: two names have the same key exactly when SameIdentifier
// holds for them (the upper case up to the first NUL, NULs from there on, the length kept).
inline std::string IdentifierKey(std::string_view name) {
  std::string key(name.size(), '\0');
  for (std::size_t i = 0; i < name.size() && name[i] != '\0'; ++i) key[i] = platform::text::UpperOf(name[i]);
  return key;
}

}  // namespace interpreter
