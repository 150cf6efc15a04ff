#pragma once
// Windows-1252, the system's code page, beside Unicode and beside the encoding of a person's
// terminal. Text inside the system stays Windows-1252 bytes; these conversions serve the places
// where it meets something else.

#include <string>
#include <string_view>

namespace platform::text {

// The Unicode code point of a Windows-1252 byte; the five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value, as the platform's conversion does.
char32_t CodePointOf(char c);
// The Windows-1252 byte of a code point, "?" for one the code page does not hold.
char Windows1252Of(char32_t code_point);

// The text in UTF-8.
std::string ToUtf8(std::string_view windows1252);

// What Windows editors put before the text of a file they save in UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text as bytes of the named character set ("UTF-8", "ISO-8859-1", ...): "?" for a character
// the set does not hold. ASCII, the set of the C locale, and a set the system cannot convert to
// give the bytes unchanged, as nothing better is known about the terminal then.
std::string ToCharacterSet(std::string_view windows1252, const std::string& character_set);

// The character set of the process's locale (LC_ALL, LC_CTYPE, LANG), read without changing the
// global locale.
const std::string& TerminalCharacterSet();

// True for "UTF-8" however it is written ("utf8", "Utf-8").
bool IsUtf8(const std::string& character_set);

// Text for a person's terminal: usage lines, messages and boxes written to stderr.
std::string ForTerminal(std::string_view windows1252);

// Text in the named character set as Windows-1252: "?" for a character the code page does not hold
// and for bytes that are no character of the set. Where ToCharacterSet gives the bytes unchanged, so
// does this.
std::string FromCharacterSet(std::string_view text, const std::string& character_set);

// Text a person typed on the terminal (an argument of the command line) in Windows-1252.
std::string FromTerminal(std::string_view typed);

}  // namespace platform::text
