#pragma once
// Writing to stderr without letting a host that does not read it hold the process: stderr is often
// a pipe that the host reads only at the end, or never. A write waits for room as long as it takes,
// but gives up as soon as a stop is requested, so that a stop always ends the process.

#include <string_view>

namespace platform::os {

// Writes all of `text` to stderr. False when it gave up (a stop was requested while it waited for
// room; the rest is lost) or stderr takes nothing (closed by the reader, an error).
bool WriteToStderr(std::string_view text);

}  // namespace platform::os
