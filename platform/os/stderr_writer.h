#pragma once
// Writing to stderr without letting a host that does not read it hold the process: stderr is often
// a pipe that the host reads only at the end, or never. A write waits for room while the reader
// takes something, but a pipe or terminal that stays full for kStderrStuckAfter gets no further
// text from this process (each text left out is counted), and a stop request ends a wait at once.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform::os {

inline constexpr std::chrono::seconds kStderrStuckAfter{2};

// Writes all of `text` to stderr. False when it gave up (stderr stayed full, or a stop was
// requested while it waited for room; the rest is lost) or stderr takes nothing (closed by the
// reader, an error).
bool WriteToStderr(std::string_view text);

// How many texts stderr did not get because it stayed full: the one that found it so and every one
// after it.
std::uint64_t StderrTextsLeftOut();

}  // namespace platform::os
