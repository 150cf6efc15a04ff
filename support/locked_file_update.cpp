#include "support/locked_file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/os/descriptor.h"
#include "platform/os/regular_file.h"
#include "platform/os/stop_request.h"

namespace support {
namespace {

using platform::os::Descriptor;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::runtime_error fileError(const char* what, const std::string& path, int error) {
  return std::runtime_error(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// What the file holds, nothing when it does not exist or has just been rotated. A file that cannot
// be taken whole (a pipe, a folder, one beyond the limit that may not be rotated) fails the update:
// rewriting it would lose what it holds. A stop request does not end the read: a log tells why a
// run stopped after the stop.
std::optional<std::string> readIfExists(const std::string& path, std::size_t limit,
                                        const std::string& rotateTo) {
  platform::os::FileContents file = platform::os::ReadRegularFile(path, limit, nullptr);
  if (file.read()) return std::move(file.bytes);
  if (file.outcome == platform::os::FileRead::kMissing && file.error == ENOENT) return std::nullopt;
  if (file.outcome == platform::os::FileRead::kTooLarge && !rotateTo.empty()) {
    if (::rename(path.c_str(), rotateTo.c_str()) != 0) throw fileError("Cannot rename file", path, errno);
    return std::nullopt;
  }
  throw std::runtime_error("Cannot open file \"" + path + "\". " + file.reason());
}

// Set once a wait for the lock ran out: whoever held it that long is not waited for again.
std::atomic<bool> lockFoundHeld{false};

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
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() + (lockFoundHeld ? Clock::duration::zero() : Clock::duration(kFileLockWait));
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) throw fileError("Cannot lock file", path, errno);
    if (platform::os::StopRequested()) break;
    if (Clock::now() >= end) {
      lockFoundHeld = true;
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  throw FileLockBusy("Cannot lock file \"" + path + "\". Another process holds its lock");
}

// Writes into a temporary file beside the target and renames it over the target. The caller holds
// the lock, so the temporary name is ours alone. False when the temporary file cannot be
// made (a folder that allows no new files).
bool replaceByRename(const std::string& path, const std::string& bytes, bool exists) {
  const std::string temporary = path + ".new" + std::to_string(::getpid());
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  struct stat old {};
  bool ok = !exists || (::stat(path.c_str(), &old) == 0 && ::fchmod(fd.get(), old.st_mode & 07777) == 0);
  ok = ok && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd.release()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    throw fileError("Cannot create file", path, error);
  }
  return true;
}

void rewriteInPlace(const std::string& path, const std::string& bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw fileError("Cannot create file", path, errno);
  if (!writeAll(fd.get(), bytes) || ::close(fd.release()) != 0)
    throw fileError("Cannot write file", path, errno);
}

}  // namespace

void updateFileLocked(const std::string& path, std::size_t limit,
                      const std::function<std::string(const std::optional<std::string>& current)>& rewrite,
                      const std::string& rotateTo) {
  Descriptor lock(openLock(path));
  if (lock.get() < 0) throw fileError("Cannot create file", path, errno);
  takeLock(lock.get(), path);
  const std::optional<std::string> current = readIfExists(path, limit, rotateTo);
  const std::string bytes = rewrite(current);
  if (current && ::access(path.c_str(), W_OK) != 0) throw fileError("Cannot create file", path, errno);
  // A folder that takes no new files may still hold a writable log: rewrite that one in place.
  if (!replaceByRename(path, bytes, current.has_value())) rewriteInPlace(path, bytes);
}

}  // namespace support
