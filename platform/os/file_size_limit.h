#pragma once
// The largest file the process may write (RLIMIT_FSIZE, what `ulimit -f` sets).

#include <cstdint>
#include <optional>

namespace platform::os {

// In bytes; nothing when there is no limit.
std::optional<std::uint64_t> FileSizeLimit();

}  // namespace platform::os
