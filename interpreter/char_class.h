#pragma once
// Character classes of the lexer: ASCII letters only, blanks are space, TAB, LF and CR.

#include "platform/text/blanks.h"

namespace interpreter {

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr bool IsIdentifierStart(char c) {
  return IsLetter(c) || c == '_';
}
constexpr bool IsIdentifierChar(char c) {
  return IsIdentifierStart(c) || IsDigit(c);
}
constexpr bool IsBlank(char c) {
  return platform::text::IsBlank(c, platform::text::Blank::kSourceText);
}

}  // namespace interpreter
