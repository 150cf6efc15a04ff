/*
 * Cuts a Pascal-like source into raw token texts. Each scan first skips blanks and the three
 * comment forms, then takes an identifier, a number, a hex literal, a quoted string, a #-code, a
 * two-character operator or a single character. All reads work on the stored text and the current
 * position, and end_ bounds every read. Callers move back and forth through the text by pairing
 * GetPosition with SetPosition.
 */
#include "interpreter/script_parser.h"

#include <algorithm>
#include <cstring>

#include "interpreter/char_class.h"
#include "interpreter/convert_error.h"
#include "interpreter/error_table.h"
#include "interpreter/script_error.h"
#include "platform/text/numbers.h"

namespace interpreter {

void TScriptParser::SetSource(std::string text) {
  source_ = std::move(text);
  // strlen is used rather than size(), so a NUL inside the text ends the source and nothing after
  // it is ever scanned.
  end_ = std::strlen(source_.c_str());
  position_ = 0;
}

void TScriptParser::SetPosition(std::int32_t offset) {
  // Out-of-range offsets never come from GetPosition; keep reads inside the text regardless.
  position_ = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), end_);
}

void TScriptParser::SkipBlanksAndComments() {
  const char* s = source_.data();
  std::size_t start;
  // The loop repeats until a pass moves nothing, so runs of comments and blanks such as "{a} // b"
  // are all skipped before the next token.
  do {
    start = position_;
    if (position_ < end_) {
      const char c = s[position_];
      const char next = position_ + 1 < end_ ? s[position_ + 1] : '\0';
      if (c == '/' && next == '/') {
        while (position_ < end_ && s[position_] != '\r' && s[position_] != '\n') ++position_;
      } else if (c == '(' && next == '*') {
        std::size_t i = position_ + 2;
        while (i + 1 < end_ && !(s[i] == '*' && s[i + 1] == ')')) ++i;
        // An unclosed "(*" raises the remark error at the comment's start; otherwise i + 2 steps
        // past the closing "*)".
        if (i + 1 >= end_) RaiseInterpreterError(errc::ErrorInRemark, static_cast<std::int32_t>(position_));
        position_ = i + 2;
      } else if (c == '{') {
        const void* close = std::memchr(s + position_ + 1, '}', end_ - position_ - 1);
        if (close == nullptr)
          RaiseInterpreterError(errc::ErrorInRemark, static_cast<std::int32_t>(position_));
        position_ = static_cast<const char*>(close) - s + 1;
      } else if (c == '}' || (c == '*' && next == ')')) {
        RaiseInterpreterError(errc::ErrorInRemark, static_cast<std::int32_t>(position_));
      }
    }
    while (position_ < end_ && IsBlank(s[position_])) ++position_;
  } while (position_ != start);
}

void TScriptParser::ScanString(std::string& token) {
  const char* s = source_.data();
  token.assign(1, '\'');
  ++position_;
  for (;;) {
    if (position_ >= end_) {
      token.push_back('\0');  // an unterminated string ends with a code 0 standing for the end
      return;
    }
    const char c = s[position_++];
    token.push_back(c);
    // A line break also ends the string, and the break character is kept in the token.
    if (c == '\r' || c == '\n') return;
    // For example, 'it''s' scans as 'it's': the first of the doubled quotes is kept and the second
    // is skipped.
    if (c == '\'') {
      if (position_ < end_ && s[position_] == '\'') {
        ++position_;  // a doubled quote stands for one
      } else {
        return;
      }
    }
  }
}

void TScriptParser::ScanCharacterCode(std::string& token) {
  const char* s = source_.data();
  const std::size_t digits = ++position_;
  while (position_ < end_ && IsDigit(s[position_])) ++position_;
  const std::string_view text(s + digits, position_ - digits);
  std::int32_t code = 0;
  if (platform::text::ParseInt32(text, {.spaces = platform::text::Spaces::kNone, .hexadecimal = false},
                                 &code) != platform::text::ParseResult::kOk)
    RaiseInvalidInteger(text);
  // Only the low byte of the code is kept: #321 gives the character of 321 & 0xFF, which is 65.
  token.assign({'\'', static_cast<char>(code & 0xFF), '\''});
}

void TScriptParser::ScanRawToken(std::string& token) {
  SkipBlanksAndComments();
  if (position_ >= end_) {
    // The empty token marks the end of the text.
    token.clear();
    return;
  }
  const char* s = source_.data();
  const std::size_t start = position_;
  const char c = s[position_];
  const char next = position_ + 1 < end_ ? s[position_ + 1] : '\0';
  if (IsIdentifierStart(c)) {
    do ++position_;
    while (position_ < end_ && IsIdentifierChar(s[position_]));
  } else if (IsDigit(c)) {
    do ++position_;
    // A dot continues a number unless it starts "..", so "1..5" scans as "1", "..", "5" and not as
    // "1." and ".5".
    while (position_ < end_ && (IsDigit(s[position_]) ||
                                (s[position_] == '.' && !(position_ + 1 < end_ && s[position_ + 1] == '.'))));
  } else if (c == '$' && IsHexDigit(next)) {
    do ++position_;
    while (position_ < end_ && IsHexDigit(s[position_]));
  } else if (c == '\'') {
    ScanString(token);
    return;
  } else if (c == '#' && IsDigit(next)) {
    ScanCharacterCode(token);
    return;
  } else if ((c == '.' && next == '.') || (c == '>' && next == '=') ||
             (c == '<' && (next == '=' || next == '>'))) {
    position_ += 2;
  } else {
    ++position_;
  }
  token.assign(s + start, position_ - start);
}

std::string TScriptParser::ScanRawToken() {
  std::string token;
  ScanRawToken(token);
  return token;
}

}  // namespace interpreter
