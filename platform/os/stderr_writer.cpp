#include "platform/os/stderr_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/os/stop_request.h"

namespace platform::os {
namespace {

constexpr int kWaitSliceMs = 50;

// Where the writes go and how they avoid blocking.
struct Target {
  dev_t device = 0;  // what stderr was when the target was chosen
  ino_t inode = 0;
  int fd = STDERR_FILENO;
  bool socket = false;  // written with a send that does not block
  bool polled = false;  // a blocking description: wait until it takes at least a pipe's atomic write
};

// A pipe or a terminal is opened once more through /proc, non-blocking: that description is this
// process's own, whereas making stderr's own description non-blocking would change it for the host
// and every other process that shares it. Files and /dev/null never make a write wait for long.
Target findTarget(const struct stat& info) {
  Target target;
  target.device = info.st_dev;
  target.inode = info.st_ino;
  if (S_ISSOCK(info.st_mode)) {
    target.socket = true;
    return target;
  }
  const bool pipe = S_ISFIFO(info.st_mode);
  const bool terminal = S_ISCHR(info.st_mode) && ::isatty(STDERR_FILENO) == 1;
  if (!pipe && !terminal) return target;
  const int own = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (own >= 0)
    target.fd = own;
  else
    target.polled = true;
  return target;
}

// The target for stderr as it is now: chosen again when something else was put on descriptor 2.
const Target& currentTarget() {
  static Target target;
  static bool chosen = false;
  struct stat info {};
  if (::fstat(STDERR_FILENO, &info) != 0) info = {};
  if (!chosen || info.st_dev != target.device || info.st_ino != target.inode) {
    if (target.fd != STDERR_FILENO) ::close(target.fd);
    target = findTarget(info);
    chosen = true;
  }
  return target;
}

// True once the descriptor takes more (or has an error that the write will tell); false when a stop
// was requested first.
bool waitForRoom(int fd) {
  pollfd wanted{fd, POLLOUT, 0};
  for (int slice = 0;; slice = kWaitSliceMs) {
    const int ready = ::poll(&wanted, 1, slice);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (StopRequested()) return false;
  }
}

}  // namespace

bool WriteToStderr(std::string_view text) {
  // One writer at a time: lines from two threads do not mix, and the target stays as it is.
  static std::mutex writing;
  std::lock_guard lock(writing);
  const Target& target = currentTarget();
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t want = text.size() - done;
    if (target.polled) {
      if (!waitForRoom(target.fd)) return false;
      // A pipe that shows room takes this much without blocking.
      want = std::min<std::size_t>(want, PIPE_BUF);
    }
    const ssize_t n = target.socket ? ::send(target.fd, text.data() + done, want, MSG_DONTWAIT | MSG_NOSIGNAL)
                                    : ::write(target.fd, text.data() + done, want);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitForRoom(target.fd)) continue;
    return false;
  }
  return true;
}

}  // namespace platform::os
