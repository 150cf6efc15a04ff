/*
 * Turns a token's text into a TokenKind. It tests, in order: single characters, hex constants,
 * '..' and the two-character comparison operators, then decimal numbers, quoted strings, keywords
 * and identifiers. Keywords are checked before the identifier test, so a keyword text never comes
 * back as Identifier. Empty text means end of source, and text that matches no test is Unknown.
 */
#include "interpreter/token_classify.h"

#include "interpreter/char_class.h"
#include "interpreter/keyword_table.h"

namespace interpreter {

namespace {

// A digit falls back to IntegerConst, so '7' is an integer. Any other character gives Unknown and
// goes on to the later tests in ClassifyToken.
TokenKind SingleCharacterKind(char c) {
  switch (c) {
    case '(':
      return LeftParen;
    case ')':
      return RightParen;
    case '*':
      return OpMul;
    case '+':
      return OpPlus;
    case ',':
      return Comma;
    case '-':
      return OpMinus;
    case '.':
      return Dot;
    case '/':
      return OpDivide;
    case ':':
      return Colon;
    case ';':
      return Semicolon;
    case '<':
      return OpLess;
    case '=':
      return OpEqual;
    case '>':
      return OpGreater;
    case '[':
      return LeftBracket;
    case ']':
      return RightBracket;
    case '"':
      return DoubleQuote;
    default:
      return IsDigit(c) ? IntegerConst : Unknown;
  }
}

// Accepts '$' followed by hex digits, such as '$1F'. ClassifyToken calls it only for texts of two
// or more characters.
bool IsHexConstant(std::string_view text) {
  if (text[0] != '$') return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

// Digits with at most one "."; sets `has_dot`.
bool IsNumber(std::string_view text, bool& has_dot) {
  has_dot = false;
  for (char c : text) {
    if (c == '.') {
      if (has_dot) return false;
      has_dot = true;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

// The first character must be able to start an identifier, and the rest may be any identifier
// character. The text must not be empty.
bool IsIdentifierText(std::string_view text) {
  if (!IsIdentifierStart(text[0])) return false;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!IsIdentifierChar(text[i])) return false;
  return true;
}

}  // namespace

TokenKind ClassifyToken(std::string_view text) {
  if (text.empty()) return EndOfSource;
  if (text.size() == 1) {
    const TokenKind kind = SingleCharacterKind(text[0]);
    if (kind != Unknown) return kind;
  } else {
    if (IsHexConstant(text)) return IntegerConst;
    // Any text starting with '..' is DotDot, whatever follows it.
    if (text[0] == '.' && text[1] == '.') return DotDot;
    if (text.size() == 2) {
      if (text == "<=") return OpLessEqual;
      if (text == "<>") return OpNotEqual;
      if (text == ">=") return OpGreaterEqual;
    }
  }
  bool has_dot = false;
  // '3.14' gives RealConst and '42' gives IntegerConst. '1.2.3' fails the single-dot rule and goes
  // on to the later tests.
  if (IsNumber(text, has_dot)) return has_dot ? RealConst : IntegerConst;
  // Only the two ends are checked, so the text 'abc' with its quotes is a StringConst.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return StringConst;
  const TokenKind keyword = LookupKeyword(text);
  if (keyword != Unknown) return keyword;
  if (IsIdentifierText(text)) return Identifier;
  return Unknown;
}

}  // namespace interpreter
