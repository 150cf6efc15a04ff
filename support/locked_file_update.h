#pragma once
// Rewriting a whole file safely: writers in other processes wait for their turn, and the file is
// replaced at once, so a failure or a crash never leaves it half written.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace support {

// Under a lock on the file's folder: reads the file (nothing when it does not exist), asks
// `rewrite` for the new content and puts it in place of the old. Raises std::runtime_error
// ("Cannot create file ...", "Cannot open file ...") when the file cannot be read or written, or
// is not a regular file of at most `limit` bytes; the old content then stays as it was.
void updateFileLocked(const std::string& path, std::size_t limit,
                      const std::function<std::string(const std::optional<std::string>& current)>& rewrite);

}  // namespace support
