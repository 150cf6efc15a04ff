#include "platform/text/excerpt.h"

#include "platform/text/encoding.h"

namespace platform::text {
namespace {

// Where each character of the text starts: at every byte, or in UTF-8 at every byte that does not
// continue a sequence.
template <class Mark>
std::string ExcerptOf(std::string_view text, bool utf8, Mark mark) {
  auto starts = [utf8](char c) { return !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  std::size_t characters = 0, cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts(text[i])) continue;
    if (characters == kExcerptLength) cut = i;
    ++characters;
  }
  if (characters <= kExcerptLength) return std::string(text);
  return std::string(text.substr(0, cut)) + mark("\x85 (" + std::to_string(characters) + " caracteres)");
}

}  // namespace

std::string Excerpt(std::string_view windows1252) {
  return ExcerptOf(windows1252, false, [](const std::string& mark) { return mark; });
}

std::string TypedExcerpt(std::string_view typed) {
  return ExcerptOf(typed, IsUtf8(TerminalCharacterSet()),
                   [](const std::string& mark) { return ForTerminal(mark); });
}

}  // namespace platform::text
