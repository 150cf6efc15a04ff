#include "taxlib/debug_marker.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "support/general.h"

namespace talvira {

bool DebugMarkerExists() {
  // The folder of the host's executable, not of this library's file. A folder that cannot be
  // found holds no marker.
  try {
    std::error_code error;
    return std::filesystem::exists(support::PastaAplicacao() + "dbgQX.par", error);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace talvira
