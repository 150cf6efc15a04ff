#include "taxlib/debug_marker.h"

#include <filesystem>
#include <system_error>

#include "support/general.h"

namespace talvira {

bool DebugMarkerExists() {
  // The folder of the host's executable, not of this library's file.
  std::error_code error;
  return std::filesystem::exists(support::PastaAplicacao() + "dbgQX.par", error);
}

}  // namespace talvira
