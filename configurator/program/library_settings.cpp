#include "configurator/program/library_settings.h"

#include <stdexcept>

#include "interpreter/ffi/library_caller.h"
#include "interpreter/library_calls.h"
#include "support/ini_file.h"

namespace configurator {

void allowConfiguredLibraries(const std::string& folder) {
  const auto libraries = support::IniFile(folder + "tarmelinconf.ini").readSection("bibliotecas");
  for (const auto& [name, path] : libraries)
    if (path.empty() || path.front() != '/')
      throw std::runtime_error("tarmelinconf.ini, [bibliotecas] " + name +
                               ": o caminho da biblioteca precisa ser absoluto");
  interpreter::LibraryAllowList& allowed = interpreter::AllowedLibraries();
  allowed.Clear();
  for (const auto& [name, path] : libraries) allowed.Allow(name, path);
  interpreter::ffi::InstallLibraryCaller();
}

}  // namespace configurator
