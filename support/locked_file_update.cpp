#include "support/locked_file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/os/descriptor.h"
#include "platform/os/regular_file.h"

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

// What the file holds, nothing when it does not exist. A file that cannot be taken whole (a pipe,
// a folder, one beyond the limit) fails the update: rewriting it would lose what it holds. A stop
// request does not end the read: a log tells why a run stopped after the stop.
std::optional<std::string> readIfExists(const std::string& path, std::size_t limit) {
  platform::os::FileContents file = platform::os::ReadRegularFile(path, limit, nullptr);
  if (file.read()) return std::move(file.bytes);
  if (file.outcome == platform::os::FileRead::kMissing && file.error == ENOENT) return std::nullopt;
  throw std::runtime_error("Cannot open file \"" + path + "\". " + file.reason());
}

// Writes into a temporary file beside the target and renames it over the target. The caller holds
// the folder's lock, so the temporary name is ours alone. False when the temporary file cannot be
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
                      const std::function<std::string(const std::optional<std::string>& current)>& rewrite) {
  const std::string folder = folderOf(path);
  Descriptor lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (lock.get() < 0) throw fileError("Cannot create file", path, errno);
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) throw fileError("Cannot lock file", path, errno);
  }
  const std::optional<std::string> current = readIfExists(path, limit);
  const std::string bytes = rewrite(current);
  if (current && ::access(path.c_str(), W_OK) != 0) throw fileError("Cannot create file", path, errno);
  // A folder that takes no new files may still hold a writable log: rewrite that one in place.
  if (!replaceByRename(path, bytes, current.has_value())) rewriteInPlace(path, bytes);
}

}  // namespace support
