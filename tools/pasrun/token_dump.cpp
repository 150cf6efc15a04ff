/*
 * Prints the interpreter lexer's tokens of a source text, one line each, with the kind name, the
 * byte offset where the token starts and its text with control bytes escaped. DumpTokens asks the
 * parser for raw tokens and classifies each with ClassifyToken. It takes the parser's position as
 * the token's end and works back to the start with RawLength. RawLength restores the source length
 * of string constants, whose text differs from what was written.
 */
#include "tools/pasrun/token_dump.h"

#include <cstdio>

#include "interpreter/script_parser.h"
#include "interpreter/token_classify.h"
#include "interpreter/token_kind.h"

namespace pasrun {

namespace {

// A value outside the listed cases falls through to "Unknown".
const char* KindName(interpreter::TokenKind kind) {
  using namespace interpreter;
  switch (kind) {
    case Unknown:
      return "Unknown";
    case EndOfSource:
      return "EndOfSource";
    case Identifier:
      return "Identifier";
    case IntegerConst:
      return "IntegerConst";
    case RealConst:
      return "RealConst";
    case StringConst:
      return "StringConst";
    case OpNot:
      return "OpNot";
    case OpMul:
      return "OpMul";
    case OpDivide:
      return "OpDivide";
    case OpDiv:
      return "OpDiv";
    case OpMod:
      return "OpMod";
    case OpAnd:
      return "OpAnd";
    case OpPlus:
      return "OpPlus";
    case OpMinus:
      return "OpMinus";
    case OpOr:
      return "OpOr";
    case OpEqual:
      return "OpEqual";
    case OpGreater:
      return "OpGreater";
    case OpLess:
      return "OpLess";
    case OpNotEqual:
      return "OpNotEqual";
    case OpGreaterEqual:
      return "OpGreaterEqual";
    case OpLessEqual:
      return "OpLessEqual";
    case OpShl:
      return "OpShl";
    case OpShr:
      return "OpShr";
    case OpXor:
      return "OpXor";
    case LeftParen:
      return "LeftParen";
    case RightParen:
      return "RightParen";
    case Comma:
      return "Comma";
    case Dot:
      return "Dot";
    case Colon:
      return "Colon";
    case Semicolon:
      return "Semicolon";
    case LeftBracket:
      return "LeftBracket";
    case RightBracket:
      return "RightBracket";
    case DotDot:
      return "DotDot";
    case DoubleQuote:
      return "DoubleQuote";
    case KwFalse:
      return "KwFalse";
    case KwTrue:
      return "KwTrue";
    case KwBegin:
      return "KwBegin";
    case KwEnd:
      return "KwEnd";
    case KwIf:
      return "KwIf";
    case KwThen:
      return "KwThen";
    case KwElse:
      return "KwElse";
    case KwWhile:
      return "KwWhile";
    case KwDo:
      return "KwDo";
    case KwRepeat:
      return "KwRepeat";
    case KwUntil:
      return "KwUntil";
    case KwProcedure:
      return "KwProcedure";
    case KwFunction:
      return "KwFunction";
    case KwFor:
      return "KwFor";
    case KwTo:
      return "KwTo";
    case KwBreak:
      return "KwBreak";
    case KwContinue:
      return "KwContinue";
    case KwVar:
      return "KwVar";
    case KwTry:
      return "KwTry";
    case KwFinally:
      return "KwFinally";
    case KwExcept:
      return "KwExcept";
    case KwOn:
      return "KwOn";
    case KwRaise:
      return "KwRaise";
    case KwExternal:
      return "KwExternal";
    case KwUnit:
      return "KwUnit";
    case KwUses:
      return "KwUses";
    case KwConst:
      return "KwConst";
    case KwPublic:
      return "KwPublic";
    case KwPrivate:
      return "KwPrivate";
    case KwProtected:
      return "KwProtected";
    case KwPublished:
      return "KwPublished";
    case KwProperty:
      return "KwProperty";
    case KwClass:
      return "KwClass";
    case KwType:
      return "KwType";
    case KwInterface:
      return "KwInterface";
    case KwImplementation:
      return "KwImplementation";
    case KwExit:
      return "KwExit";
    case KwArray:
      return "KwArray";
    case KwOf:
      return "KwOf";
    case KwCase:
      return "KwCase";
    case KwProgram:
      return "KwProgram";
    case KwIn:
      return "KwIn";
    case KwRecord:
      return "KwRecord";
    case KwDownto:
      return "KwDownto";
  }
  return "Unknown";
}

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 32 and the backslash become "\xHH", so a newline prints as "\x0A" and a
    // backslash as "\x5C". This keeps each token on one tab-separated line. Bytes of 128 and above
    // pass through unchanged.
    if (byte < 32 || c == '\\') {
      // "\x0A" is four characters, plus the terminating NUL.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

// How many characters of the source a token took: its text, except for string constants, whose
// doubled quotes the lexer reduced to one, and "#" character codes.
std::size_t RawLength(const std::string& source, std::size_t end, const std::string& token) {
  // Only tokens that start with a quote need more than their own length.
  if (token.empty() || token[0] != '\'') return token.size();
  // A digit just before the end is read as a "#" character code. The scan goes back to the '#' and
  // counts it too. For example, "#65" ending at offset 3 stops with start at 1, which gives 3 - 1
  // + 1 = 3.
  if (end > 0 && source[end - 1] >= '0' && source[end - 1] <= '9') {
    std::size_t start = end;
    while (start > 0 && source[start - 1] != '#') --start;
    return end - start + 1;
  }
  // A trailing NUL byte is not counted as a source character, and the closing-quote deduction is
  // skipped for such a token.
  const bool at_end_of_text = token.back() == '\0';
  const std::size_t body_end = token.size() - (at_end_of_text ? 1 : 0);
  std::size_t quotes = 0;
  for (std::size_t i = 1; i < body_end; ++i)
    if (token[i] == '\'') ++quotes;
  // A closed string ends with its closing quote, which was not doubled.
  if (!at_end_of_text && token.back() == '\'' && quotes > 0) --quotes;
  // Each quote left inside the body stood for two in the source, so one is added per quote. For
  // example, 'it''s' is 7 source bytes. Its token 'it's' has 6 bytes and two quotes after the
  // first. The closing one is dropped from the count, which gives 6 + 1 = 7.
  return body_end + quotes;
}

}  // namespace

void DumpTokens(const std::string& source, std::ostream& out) {
  interpreter::TScriptParser lexer;
  lexer.SetSource(source);
  std::string token;
  for (;;) {
    // GetPosition after the scan is taken as the offset just past the token, which is why the
    // start is computed backwards.
    lexer.ScanRawToken(token);
    const interpreter::TokenKind kind = interpreter::ClassifyToken(token);
    const std::size_t end = static_cast<std::size_t>(lexer.GetPosition());
    const std::size_t length = RawLength(source, end, token);
    // If the computed length exceeds the position, the start is clamped to 0 instead of wrapping
    // around.
    const std::size_t start = end >= length ? end - length : 0;
    out << KindName(kind) << '\t' << start << '\t' << Printable(token) << '\n';
    // The EndOfSource token is printed too, and it ends the loop.
    if (kind == interpreter::EndOfSource) return;
  }
}

}  // namespace pasrun
