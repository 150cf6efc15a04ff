/*
 * Redirects descriptor 2 into an anonymous memory file while the object lives. end() restores the
 * saved descriptor and reads back what was written. After that saved_ is empty, so later calls and
 * the destructor do nothing.
 */
#include "tools/talvira-host/stderr_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace talvira_host {

StderrCapture::StderrCapture()
    : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)), memory_(::memfd_create("stderr", MFD_CLOEXEC)) {
  // Flushing first sends text already buffered to the real stderr, not into the capture.
  std::fflush(stderr);
  if (saved_.get() < 0 || memory_.get() < 0 || ::dup2(memory_.get(), STDERR_FILENO) < 0)
    throw std::runtime_error(std::string("cannot keep the library's messages aside: ") +
                             std::strerror(errno));
}

StderrCapture::~StderrCapture() {
  if (saved_.get() >= 0) end();
}

std::string StderrCapture::end() {
  if (saved_.get() < 0) return {};
  // Flushes buffered stdio output into the memory file before descriptor 2 is switched back.
  std::fflush(stderr);
  ::dup2(saved_.get(), STDERR_FILENO);
  ::close(saved_.release());
  std::string written;
  char buffer[4096];
  ::lseek(memory_.get(), 0, SEEK_SET);
  for (ssize_t n; (n = ::read(memory_.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    written.append(buffer, static_cast<std::size_t>(n));
  }
  return written;
}

}  // namespace talvira_host
