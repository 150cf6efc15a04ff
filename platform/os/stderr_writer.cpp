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

using Clock = std::chrono::steady_clock;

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

// Whether the target's own descriptor is still the one it opened. A library may close every
// descriptor of the process, and its number may then name any file opened since: such a number is
// no longer ours to write to, nor to close.
bool ownDescriptorIntact(const Target& target) {
  if (target.fd == STDERR_FILENO) return true;
  struct stat info {};
  if (::fstat(target.fd, &info) != 0 || info.st_dev != target.device || info.st_ino != target.inode)
    return false;
  const int status = ::fcntl(target.fd, F_GETFL);
  const int flags = ::fcntl(target.fd, F_GETFD);
  return status >= 0 && (status & O_NONBLOCK) != 0 && flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

struct Writer {
  Target target;
  bool chosen = false;
  bool stuck = false;  // the reader took nothing for kStderrStuckAfter
  std::uint64_t leftOut = 0;
};

// One writer at a time: lines from two threads do not mix, and the target stays as it is.
std::mutex& writing() {
  static std::mutex mutex;
  return mutex;
}

Writer& writerState() {
  static Writer state;
  return state;
}

// The target for stderr as it is now: chosen again when something else was put on descriptor 2,
// or when our own descriptor of it is gone. A new stderr has a reader of its own, which may read.
const Target& currentTarget(Writer& writer) {
  Target& target = writer.target;
  struct stat info {};
  if (::fstat(STDERR_FILENO, &info) != 0) info = {};
  const bool sameStderr = info.st_dev == target.device && info.st_ino == target.inode;
  const bool intact = ownDescriptorIntact(target);
  if (writer.chosen && sameStderr && intact) return target;
  if (target.fd != STDERR_FILENO && intact) ::close(target.fd);
  if (writer.chosen && !sameStderr) writer.stuck = false;
  target = findTarget(info);
  writer.chosen = true;
  return target;
}

enum class Room { kTaken, kStopped, kStuck, kFailed };

// Waits until the descriptor takes more (or has an error that the write will tell), at most
// kStderrStuckAfter.
Room waitForRoom(int fd) {
  const Clock::time_point end = Clock::now() + kStderrStuckAfter;
  pollfd wanted{fd, POLLOUT, 0};
  for (int slice = 0;; slice = kWaitSliceMs) {
    const int ready = ::poll(&wanted, 1, slice);
    if (ready > 0) return Room::kTaken;
    if (ready < 0 && errno != EINTR) return Room::kFailed;
    if (StopRequested()) return Room::kStopped;
    if (Clock::now() >= end) return Room::kStuck;
  }
}

// Writes the text; kStuck when the reader took nothing for too long.
Room writeAll(const Target& target, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t want = text.size() - done;
    if (target.polled) {
      if (const Room room = waitForRoom(target.fd); room != Room::kTaken) return room;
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
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const Room room = waitForRoom(target.fd); room != Room::kTaken) return room;
      continue;
    }
    return Room::kFailed;
  }
  return Room::kTaken;
}

}  // namespace

bool WriteToStderr(std::string_view text) {
  std::lock_guard lock(writing());
  Writer& writer = writerState();
  const Target& target = currentTarget(writer);
  if (writer.stuck) {
    ++writer.leftOut;
    return false;
  }
  const Room outcome = writeAll(target, text);
  if (outcome == Room::kStuck) {
    writer.stuck = true;
    ++writer.leftOut;
  }
  return outcome == Room::kTaken;
}

std::uint64_t StderrTextsLeftOut() {
  std::lock_guard lock(writing());
  return writerState().leftOut;
}

}  // namespace platform::os
