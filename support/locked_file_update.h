#pragma once
// Rewriting a whole file safely: writers in other processes wait for their turn, and the file is
// replaced at once, so a failure or a crash never leaves it half written.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace support {

// How long a writer waits for its turn before it gives up.
inline constexpr std::chrono::seconds kFileLockWait{10};

// The turn did not come: another process held the lock for longer than kFileLockWait, or a stop was
// requested while waiting. The file is left as it is.
class FileLockBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Under a lock that only writers through here take (the file `path` + ".lock" beside it; where that
// cannot be made, a folder that takes no new files, the folder's): reads the file (nothing when it
// does not exist), asks `rewrite` for the new content and puts it in place of the old. A file larger
// than `limit` is renamed to `rotateTo` (replacing what was there) and a new one begins; without
// `rotateTo` it fails the update. Raises FileLockBusy when the turn does not come, and
// std::runtime_error ("Cannot create file ...", "Cannot open file ...") when the file cannot be read
// or written, or is not a regular file; the old content then stays as it was.
//
// The wait is bounded: kFileLockWait at first; after one wait that ran out, a holder that keeps its
// lock that long is not waited for again by this process; a stop request ends the wait at once.
void updateFileLocked(const std::string& path, std::size_t limit,
                      const std::function<std::string(const std::optional<std::string>& current)>& rewrite,
                      const std::string& rotateTo = {});

}  // namespace support
