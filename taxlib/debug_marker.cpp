#include "taxlib/debug_marker.h"

#include <exception>

#include "platform/os/regular_file.h"
#include "support/general.h"

namespace talvira {

bool DebugMarkerExists() {
  // The folder of the host's executable, not of this library's file. A folder that cannot be
  // found holds no marker, nor does anything but a regular file of that name.
  try {
    return platform::os::IsRegularFile(support::PastaAplicacao() + "dbgQX.par");
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace talvira
