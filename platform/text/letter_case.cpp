/*
 * Copies the text and raises each byte: through the Windows-1252 table, or only a to z under
 * kAscii.
 */
#include "platform/text/letter_case.h"

namespace platform::text {

std::string UpperCase(std::string_view text, Letters letters) {
  std::string result(text);
  for (char& c : result) {
    if (letters == Letters::kWindows1252)
      c = UpperOf(c);
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace platform::text
