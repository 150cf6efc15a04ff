#pragma once
// Small text helpers of the library.

#include <string>
#include <string_view>

namespace talvira {

// Without leading and trailing characters of code 32 or below (blanks and control characters).
std::string Trim(std::string_view text);

// Only the letters a to z turned to upper case; every other byte unchanged.
std::string UpperAsciiLetters(std::string_view text);

}  // namespace talvira
