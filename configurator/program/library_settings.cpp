/*
 * Checks every entry of the [bibliotecas] section before changing anything, then replaces the
 * interpreter's allow-list with those entries and installs the library caller, so a bad entry
 * throws and leaves the earlier list in place.
 */
#include "configurator/program/library_settings.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "interpreter/ffi/library_caller.h"
#include "interpreter/library_calls.h"
#include "platform/os/regular_file.h"
#include "support/ini_file.h"

namespace configurator {

void allowConfiguredLibraries(const std::string& folder) {
  const auto libraries = support::IniFile(folder + support::kSettingsFileName).readSection("bibliotecas");
  for (const auto& [name, path] : libraries) {
    const std::string where = std::string(support::kSettingsFileName) + ", [bibliotecas] " + name + ": ";
    if (path.empty() || path.front() != '/')
      throw std::runtime_error(where + "o caminho da biblioteca precisa ser absoluto");
    // Loading a pipe would wait for a writer for ever; a missing file fails where it is called.
    std::error_code unseen;
    // Only a path that exists is checked here: a missing one is allowed and fails only when
    // called, and an error from exists also counts as missing.
    if (std::filesystem::exists(path, unseen) && !platform::os::IsRegularFile(path))
      throw std::runtime_error(where + "o caminho da biblioteca n\xE3o \xE9 um arquivo comum: " + path);
  }
  interpreter::LibraryAllowList& allowed = interpreter::AllowedLibraries();
  allowed.Clear();
  for (const auto& [name, path] : libraries) allowed.Allow(name, path);
  interpreter::ffi::InstallLibraryCaller();
}

}  // namespace configurator
