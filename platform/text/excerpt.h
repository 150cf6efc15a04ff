#pragma once
// A value that came from outside (a tag of the command line, a field of a document, a literal of a
// formula) as a message shows it: whole when it is short, else its first characters and a mark with
// its length, so that a value of megabytes floods neither the terminal nor the error log.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// The most characters of a value a message shows.
inline constexpr std::size_t kExcerptLength = 60;

// The Windows-1252 text itself up to kExcerptLength characters; longer, its first kExcerptLength
// characters followed by "\x85 (<length> caracteres)".
std::string Excerpt(std::string_view windows1252);

// The same for text as a person typed it on the terminal (the locale's character set, whose
// characters it counts): the characters kept as typed, the mark in the terminal's set.
std::string TypedExcerpt(std::string_view typed);

}  // namespace platform::text
