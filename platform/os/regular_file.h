#pragma once
// Reading a file the program takes from outside (settings, layouts, rule files, scripts): only a
// regular file (or a link to one) is read, never a pipe, a device or a folder, it is opened without
// waiting for anything, read up to a limit that suits its kind, and a stop request ends a long read.

#include <cstddef>
#include <string>

#include "platform/os/stop_request.h"

namespace platform::os {

enum class FileRead {
  kRead,
  kMissing,     // no such file (or a folder on the way is missing)
  kNotRegular,  // a pipe, a device, a folder, a socket
  kTooLarge,    // more than the limit
  kStopped,     // a stop was requested while reading
  kFailed,      // open or read failed otherwise (no permission, an I/O error)
};

struct FileContents {
  FileRead outcome = FileRead::kFailed;
  std::string bytes;  // the whole file when read, else empty
  int error = 0;      // errno of a missing file or a failure

  bool read() const { return outcome == FileRead::kRead; }
  // Why the file was not read, for a message ("Is a directory" style, no path).
  std::string reason() const;
};

using StopCheck = bool (*)() noexcept;

// The whole file when it is a regular file of at most `limit` bytes. The size is what reading
// finds, not what the folder says: a file that grows while it is read is still cut off at the
// limit, and a /proc file (size 0) reads whole. A file beyond one read chunk gives up when
// `stopRequested` says so; without a check (null) it is read to the end all the same.
FileContents ReadRegularFile(const std::string& path, std::size_t limit,
                             StopCheck stopRequested = StopRequested);

// True when the path names a regular file or a link to one: for marker files whose presence is all
// that counts.
bool IsRegularFile(const std::string& path);

}  // namespace platform::os
