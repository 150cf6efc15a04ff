#include "support/ini_file.h"

#include "platform/os/regular_file.h"
#include "platform/text/blanks.h"
#include "platform/text/letter_case.h"

namespace support {
namespace {

std::string_view trim(std::string_view s) {
  return platform::text::Trim(s, platform::text::Blank::kSourceText);
}

}  // namespace

IniFile::IniFile(const std::string& path) {
  // A file that cannot be read (a folder of that name, a pipe, a file beyond the limit) reads as a
  // missing one: every key has its default.
  const platform::os::FileContents file = platform::os::ReadRegularFile(path, kSettingsFileLimit);
  if (file.read()) parse(file.bytes);
}

IniFile IniFile::fromText(std::string_view text) {
  IniFile ini;
  ini.parse(text);
  return ini;
}

void IniFile::parse(std::string_view text) {
  // Windows editors may save the file in UTF-8 with a byte-order mark before the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string section;
  int sectionNumber = -1;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view line = trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      auto close = line.find(']');
      section = std::string(
          trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      ++sectionNumber;
      continue;
    }
    if (sectionNumber < 0) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    entries_.push_back({sectionNumber, section, std::string(trim(line.substr(0, eq))), std::string(value)});
  }
}

std::vector<const IniFile::Entry*> IniFile::firstSection(std::string_view section) const {
  // Only the first section of the name is searched.
  std::vector<const Entry*> found;
  int first = -1;
  for (const Entry& e : entries_) {
    if (!platform::text::SameIgnoringCase(e.section, section, platform::text::Letters::kWindows1252))
      continue;
    if (first < 0) first = e.sectionNumber;
    if (e.sectionNumber != first) break;
    found.push_back(&e);
  }
  return found;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
  for (const Entry* e : firstSection(section))
    if (platform::text::SameIgnoringCase(e->key, key, platform::text::Letters::kWindows1252)) return e->value;
  return defaultValue;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const Entry* e : firstSection(section)) {
    bool seen = false;
    for (const auto& k : keys)
      seen = seen || platform::text::SameIgnoringCase(k.first, e->key, platform::text::Letters::kWindows1252);
    if (!seen) keys.emplace_back(e->key, e->value);
  }
  return keys;
}

}  // namespace support
