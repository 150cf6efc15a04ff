/*
 * Works out how large a file the embedded Firebird engine must be able to write, and whether an
 * attach name goes to that engine. EmbeddedEngineFileSizeNeed reads LockMemSize from firebird.conf
 * in the configuration folder through firstValue, which follows include lines recursively, parses
 * it with sizeOf, and takes the larger of that and the monitor file size. A settings file that
 * does not read, or a value that does not parse, leaves the 1 MiB default.
 */
#include "platform/db/firebird/embedded_engine_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/os/regular_file.h"
#include "platform/text/blanks.h"
#include "platform/text/letter_case.h"

namespace platform::db {
namespace {

constexpr std::uint64_t kMonitorFileSize = 1024 * 1024;
constexpr std::uint64_t kDefaultLockMemSize = 1024 * 1024;
// A settings file holds a few hundred lines; includes nest a few levels at most.
constexpr std::size_t kSettingsLimit = 1024 * 1024;
constexpr int kIncludeDepth = 8;

std::string_view trimmed(std::string_view text) {
  return text::Trim(text, text::Blank::kSourceText);
}

bool sameName(std::string_view a, std::string_view b) {
  return text::SameIgnoringCase(a, b, text::Letters::kAscii);
}

// A size as the engine's settings write it: digits with an optional K, M or G.
std::optional<std::uint64_t> sizeOf(std::string_view text) {
  std::uint64_t value = 0;
  std::size_t at = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
    // Stops before value * 10 + 9 could pass UINT64_MAX; such a size reads as no value, so the
    // default stands.
    if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == 0) return std::nullopt;
  const std::string_view unit = trimmed(text.substr(at));
  if (unit.empty()) return value;
  if (unit.size() != 1) return std::nullopt;
  // The unit is one letter of either case after optional blanks: "64M" and "64 m" both give 64 <<
  // 20 = 67108864, while "64MB" has a two-byte unit and reads as no value.
  switch (std::toupper(static_cast<unsigned char>(unit[0]))) {
    case 'K':
      return value << 10;
    case 'M':
      return value << 20;
    case 'G':
      return value << 30;
    default:
      return std::nullopt;
  }
}

// The first value of `key` in the settings file and the files it includes, in their order.
std::optional<std::string> firstValue(const std::string& path, std::string_view key, int depth) {
  // Beyond kIncludeDepth nothing is read, which also ends a file that includes itself.
  if (depth > kIncludeDepth) return std::nullopt;
  const os::FileContents file = os::ReadRegularFile(path, kSettingsLimit, nullptr);
  // A file that does not read counts as holding no value, like a missing one.
  if (!file.read()) return std::nullopt;
  // Keeps the path up to and including its last slash, so relative includes resolve beside this
  // file; a path with no slash gives an empty folder, since npos + 1 is 0.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  std::string_view rest = file.bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Everything from '#' on is a comment and the blanks around the rest go, so "LockMemSize = 2M
    // # x" leaves "LockMemSize = 2M".
    line = trimmed(line.substr(0, line.find('#')));
    // The word include in any case, then a space or tab; size > 8 makes sure line[7] exists and
    // that a name follows it.
    if (line.size() > 8 && sameName(line.substr(0, 7), "include") && (line[7] == ' ' || line[7] == '\t')) {
      const std::string included(trimmed(line.substr(8)));
      // A pattern of files is left to the engine.
      if (included.find_first_of("*?") != std::string::npos) continue;
      const std::string full = included.front() == '/' ? included : folder + included;
      // A value found in an included file wins over any later line of this file, which keeps the
      // first value in reading order.
      if (auto value = firstValue(full, key, depth + 1)) return value;
      continue;
    }
    const std::size_t equals = line.find('=');
    // Key names match ignoring ASCII case; the value is everything after the first '=', trimmed.
    if (equals != std::string_view::npos && sameName(trimmed(line.substr(0, equals)), key))
      return std::string(trimmed(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace

std::string EngineConfigurationFolder() {
  const char* named = std::getenv("FIREBIRD");
  // An unset or empty FIREBIRD variable falls back to the build's root folder.
  return named != nullptr && *named != '\0' ? std::string(named) : std::string(KESTRUM_FIREBIRD_ROOT);
}

std::uint64_t EmbeddedEngineFileSizeNeed() {
  std::uint64_t lockMemSize = kDefaultLockMemSize;
  if (const auto value = firstValue(EngineConfigurationFolder() + "/firebird.conf", "LockMemSize", 0))
    if (const auto size = sizeOf(*value)) lockMemSize = *size;
  // Both files must fit, so the need is the larger of the two: with LockMemSize = 4M it is
  // 4194304.
  return std::max(lockMemSize, kMonitorFileSize);
}

bool IsEmbeddedAttach(const std::string& attachName) {
  // An empty name, an absolute path, or a name with no colon counts as embedded; "srv:/db.fdb"
  // does not.
  return attachName.empty() || attachName.front() == '/' || attachName.find(':') == std::string::npos;
}

}  // namespace platform::db
