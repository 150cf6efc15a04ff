#include "support/locked_file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/os/descriptor.h"
#include "platform/os/stop_request.h"

namespace support {
namespace {

using platform::os::Descriptor;
using Clock = std::chrono::steady_clock;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::runtime_error fileError(const char* what, const std::string& path, const std::string& reason) {
  return std::runtime_error(std::string(what) + " \"" + path + "\". " + reason);
}

std::runtime_error fileError(const char* what, const std::string& path, int error) {
  return fileError(what, path, std::strerror(error));
}

// How this process waits for the turn: in full until a wait runs out, then briefly, until the turn
// comes again (see kFileLockWaitAfterTimeout).
class LockWaits {
 public:
  Clock::duration nextBound() {
    std::lock_guard guard(mutex_);
    if (!timedOut_) return kFileLockWait;
    return std::clamp<Clock::duration>(left_, kFileLockWaitLeast, kFileLockWaitAfterTimeout);
  }
  void obtained() {
    std::lock_guard guard(mutex_);
    timedOut_ = false;
  }
  void ranOut(Clock::duration waited) {
    std::lock_guard guard(mutex_);
    if (!timedOut_) {
      timedOut_ = true;
      left_ = kFileLockWait;
      return;
    }
    left_ = std::max<Clock::duration>(left_ - waited, Clock::duration::zero());
  }

 private:
  std::mutex mutex_;
  bool timedOut_ = false;
  Clock::duration left_{};  // what later waits may still take together before the least wait
};

LockWaits& lockWaits() {
  static LockWaits waits;
  return waits;
}

// The descriptor whose lock gives the turn: the lock file of our own, so that no other program
// (anything that can read the folder could lock the folder) holds the writers up.
int openLock(const std::string& path) {
  const int own = ::open((path + ".lock").c_str(),
                         O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
  struct stat info {};
  if (own >= 0 && ::fstat(own, &info) == 0 && S_ISREG(info.st_mode)) return own;
  if (own >= 0) ::close(own);
  return ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void takeLock(int fd, const std::string& path) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + lockWaits().nextBound();
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lockWaits().obtained();
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) throw fileError("Cannot lock file", path, errno);
    if (platform::os::StopRequested()) break;
    const Clock::time_point now = Clock::now();
    if (now >= end) {
      lockWaits().ranOut(now - start);
      break;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, end - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  throw FileLockBusy("Cannot lock file \"" + path + "\". Another process holds its lock");
}

// The file opened for appending, made when missing. Without O_NONBLOCK, opening a pipe would wait
// for a reader; anything but a regular file is refused before a byte goes in.
int openForAppend(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) throw fileError("Cannot create file", path, errno);
  return fd;
}

off_t sizeOf(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw fileError("Cannot open file", path, errno);
  if (!S_ISREG(info.st_mode)) throw fileError("Cannot open file", path, "Not a regular file");
  return info.st_size;
}

// Takes back what a failed write left of an addition. Should that fail too, the old content is
// there all the same, with the torn addition behind it.
void cutBackTo(int fd, off_t size) {
  if (::ftruncate(fd, size) != 0) return;
}

// Appends the addition to a file of `size` bytes, in one write where the file takes it whole.
void appendTo(Descriptor& fd, const std::string& path, off_t size,
              const std::function<std::string(const FileEnd& end)>& addition) {
  FileEnd end;
  if (size > 0) {
    end.empty = false;
    if (::pread(fd.get(), &end.last, 1, size - 1) != 1) throw fileError("Cannot read file", path, errno);
  }
  const std::string bytes = addition(end);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : EIO;
    if (done > 0) cutBackTo(fd.get(), size);
    throw fileError("Cannot write file", path, error);
  }
  if (::close(fd.release()) != 0) throw fileError("Cannot write file", path, errno);
}

}  // namespace

void appendToFileLocked(const std::string& path, std::size_t limit,
                        const std::function<std::string(const FileEnd& end)>& addition,
                        const std::string& rotateTo) {
  Descriptor lock(openLock(path));
  if (lock.get() < 0) throw fileError("Cannot create file", path, errno);
  takeLock(lock.get(), path);

  {
    Descriptor fd(openForAppend(path));
    const off_t size = sizeOf(fd.get(), path);
    if (static_cast<std::uintmax_t>(size) <= limit) return appendTo(fd, path, size, addition);
  }
  if (rotateTo.empty()) throw fileError("Cannot write file", path, "File too large");
  if (::rename(path.c_str(), rotateTo.c_str()) != 0) throw fileError("Cannot rename file", path, errno);
  Descriptor fd(openForAppend(path));
  appendTo(fd, path, sizeOf(fd.get(), path), addition);
}

}  // namespace support
