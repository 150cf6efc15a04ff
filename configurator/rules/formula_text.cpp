/*
 * Cuts a decision or formula text once into literal pieces and I./O. field references, rebuilds it
 * with values from a callback, escapes each value, and wraps the translated text in the decision
 * or formula unit that the interpreter compiles. translate and translatePieces only walk the
 * pieces the constructor cut.
 */
#include "configurator/rules/formula_text.h"

#include <utility>

#include "platform/text/blanks.h"
#include "support/strings.h"

namespace configurator {
namespace {

// The word that holds the point at `point`, as the rule writer sees it between blanks.
std::string wordAround(const std::string& s, std::size_t point) {
  using platform::text::Blank;
  std::size_t begin = point;
  while (begin > 0 && !platform::text::IsBlank(s[begin - 1], Blank::kSourceText)) --begin;
  std::size_t end = point;
  while (end < s.size() && !platform::text::IsBlank(s[end], Blank::kSourceText)) ++end;
  return s.substr(begin, end - begin);
}

}  // namespace

PointOutsideReference::PointOutsideReference(std::string word)
    : std::runtime_error("Ponto fora de uma refer\xEAncia a campo: '" + word +
                         "' (s\xF3 I.campo e O.campo levam ponto; um n\xFAmero se escreve sem ponto: 18 / "
                         "100 em vez de 0.18)"),
      word_(std::move(word)) {}

FormulaTemplate::FormulaTemplate(std::string_view formula) {
  // The text gets one blank at its end, so that every reference is ended by a blank.
  std::string s(formula);
  s += ' ';
  Piece current;
  std::size_t i = 0;
  while (i < s.size()) {
    // Without a point after it, a character is literal; the bound check stops the look-ahead at
    // the last character.
    if (i + 1 >= s.size() || s[i + 1] != '.') {
      current.literal += s[i];
      ++i;
      continue;
    }
    // A blank always follows: the one added at the end at the latest.
    const std::size_t blank = s.find(' ', i + 1);
    const char letter = support::MaiusculaDe(s[i]);
    // Any other character before a point refuses the text: for 0.18 the character before the point
    // is 0, and the word reported is 0.18.
    if (letter != 'I' && letter != 'O') throw PointOutsideReference(wordAround(s, i + 1));
    current.hasReference = true;
    current.source = letter == 'I' ? Source::Items : Source::Master;
    // E.g. a+I.preco *2 gives the literal a+ with the Items field preco, the blank after preco is
    // skipped, and *2 with the added blank forms the last literal.
    current.field = s.substr(i + 2, blank - (i + 2));
    pieces_.push_back(std::move(current));
    current = Piece{};
    i = blank + 1;
  }
  // The trailing literal, including the added blank, becomes a last piece with no reference.
  if (!current.literal.empty() || pieces_.empty()) pieces_.push_back(std::move(current));
}

std::string FormulaTemplate::translate(const ValueOf& valueOf) const {
  std::string out;
  for (const Piece& piece : pieces_) {
    out += piece.literal;
    if (piece.hasReference) out += valueOf(piece.source, piece.field);
  }
  return out;
}

std::string TextoDoValor(std::string_view value, bool commaToPoint) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == ',' && commaToPoint) {
      out += '.';
    } else {
      out += c;
      // Quotes are doubled even when commas are kept: O'Neil,5 becomes O''Neil.5.
      if (c == '\'') out += '\'';
    }
  }
  return out;
}

std::string MontaTextoDecisao(std::string_view condition) {
  std::string text;
  text.reserve(condition.size() + 128);
  text += "unit Unit1; \r\n";
  text += "function Decide(cds):variant; \r\n";
  text += "begin \r\n";
  text += "  Result := 0; \r\n";
  text += " if ";
  // Decide keeps 0 unless the condition holds and then returns 1, the value ExecutaDecisao tests
  // for.
  text += condition;
  text += " then\r\n";
  text += "     Result := 1;\r\n";
  text += "end; \r\n";
  text += "end. \r\n";
  return text;
}

std::string MontaTextoFormula(std::string_view formula) {
  std::string text = " Unit Test; function main: Currency;      begin                     result := ";
  text += formula;
  text += "End;      ";
  text += "End.       ";
  return text;
}

}  // namespace configurator
