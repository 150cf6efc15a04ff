/*
 * Reads settings text into a flat list of entries, each tagged with the number of the section
 * heading above it, so that sections of the same name stay apart. Every lookup goes through
 * firstSection, which compares names without letter case. readString takes the first matching key,
 * and readSection drops repeated keys. WithSection copies a text line by line, puts lines built by
 * keyLine in place of the first matching section's body, or adds that section at the end.
 */
#include "support/ini_file.h"

#include <optional>
#include <stdexcept>

#include "platform/os/regular_file.h"
#include "platform/text/blanks.h"
#include "platform/text/encoding.h"
#include "platform/text/letter_case.h"

namespace support {
namespace {

using platform::text::kUtf8ByteOrderMark;

std::string_view trim(std::string_view s) {
  return platform::text::Trim(s, platform::text::Blank::kSourceText);
}

// The name of the section that a line opens; nothing when it opens none.
std::optional<std::string_view> sectionOpenedBy(std::string_view line) {
  // A heading with no closing bracket takes the rest of the line, so "[db" names "db". With "[ ab
  // ]", close is 5, and the span from 1 of length 4 trims to "ab".
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  return trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool sameName(std::string_view a, std::string_view b) {
  return platform::text::SameIgnoringCase(a, b, platform::text::Letters::kWindows1252);
}

std::string keyLine(const std::string& key, const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument(key + ": a value with a line break cannot be written in a settings file");
  // Quoting is chosen by reading the line back. A value " x" would come back as "x", and "'a'"
  // would come back as "a", so both are written in double quotes, which the reader strips again.
  const bool plain = IniFile::fromText("[s]\n" + key + "=" + value).readString("s", key, "") == value;
  return key + "=" + (plain ? value : '"' + value + '"') + "\r\n";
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
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  std::string section;
  // Stays -1 until the first heading, so key lines above any heading are skipped.
  int sectionNumber = -1;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view line = trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == ';') continue;
    if (const auto opened = sectionOpenedBy(line)) {
      section = std::string(*opened);
      ++sectionNumber;
      continue;
    }
    if (sectionNumber < 0) continue;
    // The split is at the first '=', so "url=a=b" gives key "url" and value "a=b". A line with no
    // '=' is ignored.
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = trim(line.substr(eq + 1));
    // Quotes go only when both ends carry the same mark, so a value that opens with ' and closes
    // with " keeps both.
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
    if (!sameName(e.section, section)) continue;
    if (first < 0) first = e.sectionNumber;
    // Entries are in file order, so a same-named entry with another section number means the first
    // such section has ended.
    if (e.sectionNumber != first) break;
    found.push_back(&e);
  }
  return found;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
  for (const Entry* e : firstSection(section))
    if (sameName(e->key, key)) return e->value;
  return defaultValue;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const Entry* e : firstSection(section)) {
    bool seen = false;
    for (const auto& k : keys) seen = seen || sameName(k.first, e->key);
    if (!seen) keys.emplace_back(e->key, e->value);
  }
  return keys;
}

std::string WithSection(std::string_view text, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string body;
  // The body is built before any copying, so a value with a line break raises before any output
  // exists.
  for (const auto& [key, value] : keys) body += keyLine(key, value);
  std::string written;
  if (text.starts_with(kUtf8ByteOrderMark)) {
    written += kUtf8ByteOrderMark;
    text.remove_prefix(kUtf8ByteOrderMark.size());
  }
  bool inSection = false, replaced = false;
  while (!text.empty()) {
    const auto eol = text.find('\n');
    // The line keeps its own line break, so copied lines keep CR LF or LF as they were.
    const std::string_view line = text.substr(0, eol == std::string_view::npos ? text.size() : eol + 1);
    text.remove_prefix(line.size());
    const auto opened = sectionOpenedBy(line);
    // Only the first matching heading opens the replaced section. Every later heading, a repeat of
    // the same name included, closes it. Old lines inside it other than the heading are dropped,
    // as neither branch copies them.
    if (opened) inSection = !replaced && sameName(*opened, section);
    if (!inSection) {
      written += line;
    } else if (opened) {
      // Its heading as it stands, then its new keys in the place of the old lines.
      written += line;
      if (!line.ends_with('\n')) written += "\r\n";
      written += body;
      replaced = true;
    }
  }
  if (!replaced) {
    // A last line without a break gets CR LF before the new heading, so "[a]\r\nx=1" becomes
    // "[a]\r\nx=1\r\n[b]\r\n" followed by the keys. An empty text, or one holding only the mark,
    // gets no break.
    if (!written.empty() && written != kUtf8ByteOrderMark && !written.ends_with('\n')) written += "\r\n";
    written += "[" + std::string(section) + "]\r\n" + body;
  }
  return written;
}

}  // namespace support
