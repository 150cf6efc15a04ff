#pragma once
// Whether an X display answers. Connecting to one has no time limit of its own: a host that takes
// the connection and never replies (or a name that never resolves) would hold the program for
// ever, even for a batch tag that only asks whether boxes can be shown.

#include <chrono>
#include <string>

namespace configurator {

// True when the display named (a value of DISPLAY) accepts a connection within `deadline`. The
// connection is tried in a thread of its own; when the deadline passes or a stop is requested first,
// the answer is no, and the thread is left to its connection, which nothing else uses.
bool XDisplayAnswers(const std::string& display,
                     std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));

}  // namespace configurator
