/*
 * Finds the folder of the running executable from the /proc/self/exe link.
 */
#include "support/general.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace support {

std::string PastaAplicacao() {
  std::string path(4096, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) throw std::system_error(errno, std::generic_category(), "/proc/self/exe");
    // A result that fills the buffer may be cut off, so the buffer doubles and the link is read
    // again.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace support
