/*
 * Reads the file of a used unit as text with uniform line breaks. The name must pass
 * IsPlainUnitFileName, gets ".pas" when it holds no dot, and is read as a regular file within
 * kScriptFileLimit. Every CR, LF or CR LF then becomes CR LF, and a last line without a break gets
 * one too, so an empty file gives empty text.
 */
#include "interpreter/unit_file.h"

#include "interpreter/script_limits.h"
#include "platform/os/regular_file.h"

namespace interpreter {

bool IsPlainUnitFileName(std::string_view name) {
  // Any "..", even inside a name such as "a..b", is refused, as is the empty name.
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

std::string UnitFileName(std::string_view unit_name) {
  std::string file_name(unit_name);
  if (unit_name.find('.') == std::string_view::npos) file_name += ".pas";
  return file_name;
}

bool ReadUnitFile(std::string_view unit_name, std::string& text) {
  if (!IsPlainUnitFileName(unit_name)) return false;
  const platform::os::FileContents file =
      platform::os::ReadRegularFile(UnitFileName(unit_name), kScriptFileLimit);
  if (!file.read()) return false;
  const std::string& content = file.bytes;
  text.clear();
  text.reserve(content.size() + 2);
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c != '\r' && c != '\n') continue;
    text.append(content, line_start, i - line_start);
    text += "\r\n";
    // A CR directly followed by LF counts as one break: "a\r\nb" gives "a\r\nb\r\n", while
    // "a\r\rb" keeps an empty line between, "a\r\n\r\nb\r\n".
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    line_start = i + 1;
  }
  if (line_start < content.size()) {
    text.append(content, line_start, std::string::npos);
    text += "\r\n";
  }
  return true;
}

}  // namespace interpreter
