#pragma once
// Which characters count as blanks where text is trimmed or skipped. Each caller names its class.

#include <string_view>

namespace platform::text {

enum class Blank {
  kSpace,       // the space alone: beside numbers and dates
  kSourceText,  // space, TAB, LF and CR: between the words of program text and of settings lines
  kControl,     // every code up to 32: blanks and control characters
};

constexpr bool IsBlank(char c, Blank blank) {
  switch (blank) {
    case Blank::kSpace:
      return c == ' ';
    case Blank::kSourceText:
      return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    case Blank::kControl:
      return static_cast<unsigned char>(c) <= ' ';
  }
  return false;
}

constexpr std::string_view TrimStart(std::string_view text, Blank blank) {
  while (!text.empty() && IsBlank(text.front(), blank)) text.remove_prefix(1);
  return text;
}

constexpr std::string_view TrimEnd(std::string_view text, Blank blank) {
  while (!text.empty() && IsBlank(text.back(), blank)) text.remove_suffix(1);
  return text;
}

constexpr std::string_view Trim(std::string_view text, Blank blank) {
  return TrimEnd(TrimStart(text, blank), blank);
}

}  // namespace platform::text
