/*
 * Writes a whole file through a temporary beside it. writeBeside fills and syncs the temporary;
 * ReplaceFile then renames it over the target, and CreateFileOnce hard-links it to a free name.
 * Each failure unlinks the temporary and raises the error cannotWrite builds.
 */
#include "platform/os/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace platform::os {
namespace {

std::system_error cannotWrite(const std::string& path, int error) {
  return std::system_error(error, std::generic_category(), "cannot write " + path);
}

// A temporary file beside `path` that holds `bytes` on the disk, with `mode`; its name.
std::string writeBeside(const std::string& path, std::string_view bytes, mode_t mode) {
  // The temporary sits in the target's folder, so the rename or link stays within one file system.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw cannotWrite(path, errno);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    throw cannotWrite(path, error);
  }
  bool written = ::fchmod(fd, mode) == 0 &&
                 std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                 ::fsync(fd) == 0;
  int error = written ? 0 : errno;
  // fclose runs in every case to close the descriptor. Its error counts only when nothing failed
  // before, so the first errno is the one reported.
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    throw cannotWrite(path, error);
  }
  return temporary;
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode) {
  struct stat old {};
  // An existing file's permission bits, setuid, setgid and sticky included, replace the mode
  // given.
  if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  const std::string temporary = writeBeside(path, bytes, mode);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw cannotWrite(path, error);
  }
}

bool CreateFileOnce(const std::string& path, std::string_view bytes, mode_t mode) {
  struct stat there {};
  // lstat makes a dangling link count as present too.
  if (::lstat(path.c_str(), &there) == 0) return false;
  const std::string temporary = writeBeside(path, bytes, mode);
  // A link, unlike a rename, never takes the place of a file that is there.
  const bool made = ::link(temporary.c_str(), path.c_str()) == 0;
  // errno is saved before unlink can change it. A link that loses a race to another creator fails
  // with EEXIST and gives false.
  const int error = errno;
  ::unlink(temporary.c_str());
  if (!made && error != EEXIST) throw cannotWrite(path, error);
  return made;
}

}  // namespace platform::os
