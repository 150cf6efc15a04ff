#pragma once
// Text helpers over single-byte Windows-1252 text, with 1-based positions.

#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

// Raised by SubstituiTexto when the replacement would never end (each turn makes a new occurrence).
class EndlessReplacement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The characters of `text` from position `start` (1-based), at most `count` of them; a start below
// 1 counts as 1, a negative count as 0.
std::string Corta(std::string_view text, long long start, long long count);

// 1-based position of the first occurrence of `what` in `text`; 0 when absent or when `what` is empty.
std::size_t Posicao(std::string_view what, std::string_view text);

// Replaces every character equal to `find`, ignoring letter case, by `replacement`.
std::string TrocaCaractere(std::string_view text, char find, char replacement);

// Upper case by the Windows-1252 rules (accented letters included); length unchanged.
std::string Maiusculas(std::string_view text);
char MaiusculaDe(char c);

// The text between the first `start` and the first `end` delimiter (both searched in the whole text).
std::string TextoEntre(std::string_view text, std::string_view start, std::string_view end);

// Replaces `find` by `replacement` until no occurrence is left, searching again from the start after
// every replacement. Throws EndlessReplacement instead of running forever.
std::string SubstituiTexto(std::string_view text, std::string_view find, std::string_view replacement);

// True when the text holds nothing but characters with codes 32 or lower.
bool EstaVazio(std::string_view text);

}  // namespace support
