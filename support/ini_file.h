#pragma once
// INI file with the rules of the Windows profile functions: section and key names
// ignore letter case; blanks around names and values are dropped; a value in matching double or
// single quotes loses them (the way to keep blanks at its ends); lines starting with ';' are
// comments; the first section of a name and the first key of a name in it count. A UTF-8
// byte-order mark at the start is not part of the first line.
// A file that cannot be read reads as empty. The system writes only the settings file's own keys, and
// only through WithSection.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

// The settings file beside the executable.
inline constexpr char kSettingsFileName[] = "tarmelinconf.ini";

// The settings file holds a few lines; a file beyond this is not one and reads as empty.
inline constexpr std::size_t kSettingsFileLimit = 64 * 1024;

class IniFile {
 public:
  explicit IniFile(const std::string& path);
  static IniFile fromText(std::string_view text);

  std::string readString(std::string_view section, std::string_view key,
                         const std::string& defaultValue) const;
  // The keys of the section with their values, in the file's order (the first key of a name).
  std::vector<std::pair<std::string, std::string>> readSection(std::string_view section) const;

 private:
  IniFile() = default;
  void parse(std::string_view text);

  struct Entry {
    int sectionNumber;
    std::string section, key, value;
  };
  // The entries of the first section of that name, in the file's order.
  std::vector<const Entry*> firstSection(std::string_view section) const;
  std::vector<Entry> entries_;
};

// The text of a file whose first section named `section` holds exactly `keys`, each on a line
// "key=value" ending with CR LF, and all else as `text` has it; the section is added at the end
// when there is none. A value is put in double quotes where reading it plain would not give it
// back (blanks at its ends, quotes around it). Raises std::invalid_argument for a value with a line
// break, which no line holds.
std::string WithSection(std::string_view text, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace support
