#pragma once
// The process's request to stop what it is doing (a termination signal, a person's interrupt). It
// lives here, below every subsystem, so that work outside the interpreter (reading a large file)
// can give up when it is set; the interpreter's user break is this request.

#include <atomic>

namespace platform::os {

namespace detail {
extern std::atomic<bool> stop_requested;
}

// Safe to call from a signal handler.
void RequestStop() noexcept;
void ClearStopRequest() noexcept;
inline bool StopRequested() noexcept {
  return detail::stop_requested.load(std::memory_order_relaxed);
}

}  // namespace platform::os
