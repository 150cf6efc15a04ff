#pragma once
// TScriptParser: holds a script's source text and a position in it, and cuts the next token text.

#include <cstdint>
#include <string>
#include <string_view>

namespace interpreter {

class TScriptParser {
 public:
  // Stores the text and goes to offset 0. The text ends at its first NUL character, if any.
  void SetSource(std::string text);
  void ResetToStart() { position_ = 0; }
  std::int32_t GetPosition() const { return static_cast<std::int32_t>(position_); }
  // Callers pass offsets they obtained from GetPosition, or 0.
  void SetPosition(std::int32_t offset);
  const std::string& Source() const { return source_; }

  // Skips blanks and comments and returns the next token text, leaving the position behind it;
  // the empty text at the end. A string constant keeps its quotes, with doubled quotes inside
  // reduced to one; "#<digits>" gives the one-character string constant of that code.
  // Raises error 101 at an unclosed comment or a stray closer.
  std::string ScanRawToken();
  // The same into `token`, reusing its storage.
  void ScanRawToken(std::string& token);

 private:
  void SkipBlanksAndComments();
  void ScanString(std::string& token);
  void ScanCharacterCode(std::string& token);

  std::string source_;
  std::size_t end_ = 0;  // length up to the first NUL
  std::size_t position_ = 0;
};

}  // namespace interpreter
