/*
 * Reads a file only after fstat on the opened descriptor shows it is regular, so the check and the
 * read concern the same file. Results come back as FileContents (outcome, bytes, errno) instead of
 * exceptions, and reason() turns an outcome into message text.
 */
#include "platform/os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/descriptor.h"

namespace platform::os {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

FileContents outcome(FileRead what, int error = 0) {
  FileContents contents;
  contents.outcome = what;
  contents.error = error;
  return contents;
}

}  // namespace

std::string FileContents::reason() const {
  switch (outcome) {
    case FileRead::kRead:
      return {};
    case FileRead::kNotRegular:
      return "Not a regular file";
    case FileRead::kTooLarge:
      return "File too large";
    case FileRead::kStopped:
      return "Reading stopped";
    case FileRead::kMissing:
    case FileRead::kFailed:
      break;
  }
  // kMissing and kFailed take their text from the stored errno.
  return std::strerror(error);
}

FileContents ReadRegularFile(const std::string& path, std::size_t limit, StopCheck stopRequested) {
  // Without O_NONBLOCK, opening a pipe waits for a writer; the descriptor is checked before any read.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    const int error = errno;
    return outcome(error == ENOENT || error == ENOTDIR ? FileRead::kMissing : FileRead::kFailed, error);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return outcome(FileRead::kFailed, errno);
  if (!S_ISREG(info.st_mode)) return outcome(FileRead::kNotRegular);

  FileContents contents = outcome(FileRead::kRead);
  std::string& bytes = contents.bytes;
  // One byte past the limit tells a file at the limit from a larger one.
  const std::size_t most = limit + 1;
  // Reserves for the size the folder reports, capped at the limit, plus the extra byte; a negative
  // size counts as 0.
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), limit) + 1);
  std::size_t done = 0;
  while (done < most) {
    // The stop is checked only after a full chunk, so files under 64 KiB always read whole. A
    // stopped read keeps no bytes.
    if (done >= kChunk && stopRequested != nullptr && stopRequested()) return outcome(FileRead::kStopped);
    const std::size_t want = std::min(kChunk, most - done);
    bytes.resize(done + want);
    const ssize_t n = ::read(fd.get(), bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return outcome(FileRead::kFailed, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // With limit 100 the loop reads at most 101 bytes, so a 150-byte file stops at 101 and is
  // reported too large.
  if (done > limit) return outcome(FileRead::kTooLarge);
  // Drops the unused tail that resize added by whole chunks.
  bytes.resize(done);
  return contents;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace platform::os
