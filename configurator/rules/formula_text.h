#pragma once
// The source texts that the rule engine hands to the interpreter: a decision or formula with the
// current field values written in place of its references, and the two unit templates around it.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace configurator {

// A decision or formula text cut once into literal text and field references, so that writing the
// values of another item in only walks the pieces.
//
// A reference is I (items) or O (master), a point and a field name ended by a blank (or the end of
// the text); the blank that ends it is dropped. Any other character followed by a point (a number
// such as 0.18, a name such as x.y) would be taken for a reference to nothing and disappear with
// the blank after it, so the text is refused instead.
class FormulaTemplate {
 public:
  enum class Source { Items, Master };
  struct Piece {
    std::string literal;  // copied as it is, before the reference (if any)
    bool hasReference = false;
    Source source = Source::Items;
    std::string field;
    // Where the field was found last, for a caller that knows the fields have not changed since.
    mutable const void* foundIn = nullptr;
    mutable int foundAt = -1;
    mutable std::uint64_t foundEpoch = 0;
  };

  // Raises PointOutsideReference for a point that does not follow I or O.
  explicit FormulaTemplate(std::string_view formula);

  const std::vector<Piece>& pieces() const { return pieces_; }

  // Writes the text with each reference replaced by what `valueOf` returns for it, in order; an
  // exception from `valueOf` (an unknown field) leaves at once, as the translation stops there.
  using ValueOf = std::function<std::string(Source, const std::string& field)>;
  std::string translate(const ValueOf& valueOf) const;

  // The same with `valueOf(piece)` called for each piece that holds a reference.
  template <class F>
  std::string translatePieces(F&& valueOf) const {
    std::string out;
    for (const Piece& piece : pieces_) {
      out += piece.literal;
      if (piece.hasReference) out += valueOf(piece);
    }
    return out;
  }

 private:
  std::vector<Piece> pieces_;
};

// A decision or formula holds a point that is not part of an I. or O. reference. The message names
// the word that holds it.
class PointOutsideReference : public std::runtime_error {
 public:
  explicit PointOutsideReference(std::string word);
  const std::string& word() const { return word_; }

 private:
  std::string word_;
};

// A field value as it goes into a decision, formula or update text: every "," turned into "."
// (when `commaToPoint`), and every single quote doubled so that a value inside a quoted literal
// stays one literal.
std::string TextoDoValor(std::string_view value, bool commaToPoint = true);

// The unit compiled for one decision, the condition already translated.
std::string MontaTextoDecisao(std::string_view condition);

// The unit run for one formula, the formula already translated.
std::string MontaTextoFormula(std::string_view formula);

}  // namespace configurator
