#include "platform/db/statement_shape.h"

#include <array>
#include <cstdint>

#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"

namespace platform::db {
namespace {

enum class Kind { Word, Number, String, Operator };

struct Token {
  Kind kind;
  std::size_t begin;  // [begin, end) in the text
  std::size_t end;
};

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// A character that continues a word or a number.
bool isWordCharacter(char c) {
  return isLetter(c) || isDigit(c) || c == '_' || c == '$';
}

// The tokens of the text, or nothing when it holds what the split does not read with certainty.
std::optional<std::vector<Token>> tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const std::size_t n = sql.size();
  auto next = [&](std::size_t at) { return at + 1 < n ? sql[at + 1] : '\0'; };
  while (i < n) {
    const char c = sql[i];
    const std::size_t begin = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '\'') {
      // A letter, digit or '_' glued to the quote is a prefix (national, binary, q-quoted) or an
      // introducer: such strings read otherwise.
      if (i > 0 && isWordCharacter(sql[i - 1])) return std::nullopt;
      for (++i;; ++i) {
        if (i >= n) return std::nullopt;
        if (sql[i] == '\'') {
          if (next(i) != '\'') break;
          ++i;
        }
      }
      tokens.push_back({Kind::String, begin, ++i});
      continue;
    }
    if (isLetter(c) || c == '_') {
      while (i < n && isWordCharacter(sql[i])) ++i;
      tokens.push_back({Kind::Word, begin, i});
      continue;
    }
    if (isDigit(c) || (c == '.' && isDigit(next(i)))) {
      // Everything glued to a number belongs to it (exponents, hexadecimal), to be judged later.
      while (i < n && (isWordCharacter(sql[i]) || sql[i] == '.')) ++i;
      tokens.push_back({Kind::Number, begin, i});
      continue;
    }
    switch (c) {
      case '-':
      case '/':
        if (next(i) == (c == '-' ? '-' : '*')) return std::nullopt;  // a comment
        ++i;
        break;
      case '<':
        i += next(i) == '=' || next(i) == '>' ? 2 : 1;
        break;
      case '>':
      case '!':
      case '^':
      case '~':
        i += next(i) == '=' ? 2 : 1;
        break;
      case '|':
        i += next(i) == '|' ? 2 : 1;
        break;
      case '=':
      case ',':
      case '(':
      case ')':
      case '+':
      case '*':
      case '.':
      case '[':
      case ']':
        ++i;
        break;
      default:
        // Quoted identifiers, markers, PSQL, and any byte that plain SQL has no use for.
        return std::nullopt;
    }
    tokens.push_back({Kind::Operator, begin, i});
  }
  return tokens;
}

// SQL words are ASCII.
bool equalsIgnoringCase(std::string_view text, std::string_view upper) {
  return platform::text::SameIgnoringCase(text, upper, platform::text::Letters::kAscii);
}

// The exact value of digits with an optional point between digits, 18 significant digits at most.
std::optional<Decimal> plainNumber(std::string_view text) {
  if (text.empty() || !isDigit(text.front()) || !isDigit(text.back())) return std::nullopt;
  Decimal value;
  if (platform::text::ParseDecimal(
          text, {.spaces = platform::text::Spaces::kNone, .separator = platform::text::Separator::kPoint},
          &value) != platform::text::ParseResult::kOk)
    return std::nullopt;
  return value;
}

std::string unquoted(std::string_view quoted) {
  std::string value;
  value.reserve(quoted.size() - 2);
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    value += quoted[i];
    if (quoted[i] == '\'') ++i;
  }
  return value;
}

constexpr std::array<std::string_view, 7> kComparisons = {"=", "<>", "!=", "<", ">", "<=", ">="};
constexpr std::array<std::string_view, 5> kSetEnds = {"WHERE", "ROWS", "ORDER", "PLAN", "RETURNING"};

}  // namespace

std::string StatementShape::key() const {
  std::string key = text;
  key += '\0';
  for (const Literal& literal : literals) key += static_cast<char>(literal.kind);
  return key;
}

std::optional<StatementShape> shapeOfUpdate(std::string_view sql) {
  const auto scanned = tokenize(sql);
  if (!scanned) return std::nullopt;
  const std::vector<Token>& tokens = *scanned;
  auto text = [&](std::size_t t) { return sql.substr(tokens[t].begin, tokens[t].end - tokens[t].begin); };
  auto isOperator = [&](std::size_t t, std::string_view op) {
    return t < tokens.size() && tokens[t].kind == Kind::Operator && text(t) == op;
  };
  auto isWord = [&](std::size_t t, std::string_view upper) {
    return t < tokens.size() && tokens[t].kind == Kind::Word && equalsIgnoringCase(text(t), upper);
  };
  // What may follow a literal that is the whole side of its operator.
  auto endsOperand = [&](std::size_t t) {
    return t >= tokens.size() || isOperator(t, ",") || isOperator(t, ")") || isWord(t, "WHERE") ||
           isWord(t, "AND") || isWord(t, "OR");
  };

  if (tokens.empty() || !isWord(0, "UPDATE")) return std::nullopt;

  StatementShape shape;
  std::size_t copied = 0;  // text before this has gone into the shape
  int depth = 0;
  bool inSetList = false;
  bool itemAssigned = false;  // the current item of the SET list has had its '='
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (isOperator(t, "(")) {
      ++depth;
      continue;
    }
    if (isOperator(t, ")")) {
      if (--depth < 0) return std::nullopt;
      continue;
    }
    if (depth == 0 && tokens[t].kind == Kind::Word) {
      if (isWord(t, "SET")) {
        inSetList = true;
        itemAssigned = false;
      }
      for (std::string_view end : kSetEnds)
        if (isWord(t, end)) inSetList = false;
      continue;
    }
    if (depth == 0 && inSetList && isOperator(t, ",")) {
      itemAssigned = false;
      continue;
    }
    if (tokens[t].kind != Kind::Operator) continue;
    bool comparison = false;
    for (std::string_view op : kComparisons) comparison = comparison || text(t) == op;
    if (!comparison) continue;

    Literal literal;
    literal.role = Literal::Role::Compared;
    if (depth == 0 && inSetList && text(t) == "=" && !itemAssigned) {
      literal.role = Literal::Role::Assigned;
      itemAssigned = true;
    }
    std::size_t first = t + 1;  // the literal's tokens: [first, last]
    if (first >= tokens.size()) continue;
    std::size_t last = first;
    if (tokens[first].kind == Kind::String) {
      if (literal.role != Literal::Role::Assigned) continue;
      literal.kind = Literal::Kind::String;
      literal.text = unquoted(text(first));
    } else {
      const bool negative = isOperator(first, "-") && first + 1 < tokens.size() &&
                            tokens[first + 1].kind == Kind::Number &&
                            tokens[first + 1].begin == tokens[first].end;
      if (negative) last = first + 1;
      if (tokens[last].kind != Kind::Number) continue;
      const auto number = plainNumber(text(last));
      if (!number) continue;
      literal.kind = Literal::Kind::Number;
      literal.number = *number;
      if (negative) literal.number.unscaled = -literal.number.unscaled;
      literal.text = std::string(sql.substr(tokens[first].begin, tokens[last].end - tokens[first].begin));
    }
    if (!endsOperand(last + 1)) continue;
    shape.text.append(sql.substr(copied, tokens[first].begin - copied));
    shape.text += '?';
    copied = tokens[last].end;
    shape.literals.push_back(std::move(literal));
    t = last;
  }
  if (depth != 0) return std::nullopt;
  shape.text.append(sql.substr(copied));
  return shape;
}

}  // namespace platform::db
