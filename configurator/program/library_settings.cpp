#include "configurator/program/library_settings.h"

#include <sys/stat.h>

#include <stdexcept>

#include "interpreter/ffi/library_caller.h"
#include "interpreter/library_calls.h"
#include "support/ini_file.h"

namespace configurator {

void allowConfiguredLibraries(const std::string& folder) {
  const auto libraries = support::IniFile(folder + "tarmelinconf.ini").readSection("bibliotecas");
  for (const auto& [name, path] : libraries) {
    const std::string where = "tarmelinconf.ini, [bibliotecas] " + name + ": ";
    if (path.empty() || path.front() != '/')
      throw std::runtime_error(where + "o caminho da biblioteca precisa ser absoluto");
    // Loading a pipe would wait for a writer for ever; a missing file fails where it is called.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      throw std::runtime_error(where + "o caminho da biblioteca n\xE3o \xE9 um arquivo comum: " + path);
  }
  interpreter::LibraryAllowList& allowed = interpreter::AllowedLibraries();
  allowed.Clear();
  for (const auto& [name, path] : libraries) allowed.Allow(name, path);
  interpreter::ffi::InstallLibraryCaller();
}

}  // namespace configurator
