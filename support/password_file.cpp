/*
 * Reads a password as the first line of a regular file of at most 4096 bytes, and wipes the read
 * buffer before returning.
 */
#include "support/password_file.h"

#include <algorithm>
#include <stdexcept>

#include "platform/os/regular_file.h"

namespace support {

std::string ReadPasswordFile(const std::string& file) {
  constexpr std::size_t kPasswordFileLimit = 4096;
  platform::os::FileContents contents = platform::os::ReadRegularFile(file, kPasswordFileLimit);
  if (!contents.read())
    throw std::runtime_error("cannot read the password file " + file + ": " + contents.reason());
  // When there is no newline, find gives npos, so the whole text becomes the line.
  std::string line = contents.bytes.substr(0, contents.bytes.find('\n'));
  std::fill(contents.bytes.begin(), contents.bytes.end(), '\0');
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace support
