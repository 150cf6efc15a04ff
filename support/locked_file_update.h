#pragma once
// Adding to a file that writers in several processes share: each takes its turn through a lock of
// its own and appends with one write, so that an addition costs the same whatever the file holds,
// and a failed addition leaves what was there before.

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace support {

// How long a writer waits for its turn before it gives up.
inline constexpr std::chrono::seconds kFileLockWait{10};
// Once a wait has run out, the holder may be stuck: later writers of the process wait this long
// each until these waits come to kFileLockWait together, then kFileLockWaitLeast each (a holder that
// lets go within it still gives the turn), until one of them gets the turn again.
inline constexpr std::chrono::seconds kFileLockWaitAfterTimeout{1};
inline constexpr std::chrono::milliseconds kFileLockWaitLeast{200};

// The turn did not come: another process held the lock for longer than the writer waited, or a
// stop was requested while waiting. The file is left as it is.
class FileLockBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the file ends before an addition, for the writer to decide what goes first.
struct FileEnd {
  bool empty = true;  // a new file (or an empty one)
  char last = '\0';   // its last byte otherwise
};

// Under a lock that only writers through here take (the file `path` + ".lock" beside it; where that
// cannot be made, a folder that takes no new files, the folder's): appends `addition(end)` to the
// file, made when it does not exist. A file larger than `limit` is renamed to `rotateTo` (replacing
// what was there) and a new one begins; without `rotateTo` it fails the addition. Raises
// FileLockBusy when the turn does not come, and std::runtime_error ("Cannot create file ...",
// "Cannot write file ...") when the file cannot be opened or written, or is not a regular file; what
// the file held stays as it was, and nothing of the failed addition is left in it.
//
// The wait is bounded: kFileLockWait, shorter after a wait that ran out (above); a stop request
// ends it at once.
void appendToFileLocked(const std::string& path, std::size_t limit,
                        const std::function<std::string(const FileEnd& end)>& addition,
                        const std::string& rotateTo = {});

}  // namespace support
