/*
 * Byte helpers that leave every byte above 127 unchanged, trimming blanks and upcasing ASCII
 * letters.
 */
#include "taxlib/text.h"

namespace talvira {

std::string Trim(std::string_view text) {
  // The cast keeps bytes above 127, negative as char, from counting as blank.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string UpperAsciiLetters(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace talvira
