/*
 * Holds the process-wide stop flag. Requests and clears are relaxed stores, so the flag orders no
 * other memory between threads.
 */
#include "platform/os/stop_request.h"

namespace platform::os {

namespace detail {
std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag may be set from a signal handler");
}  // namespace detail

void RequestStop() noexcept {
  detail::stop_requested.store(true, std::memory_order_relaxed);
}

void ClearStopRequest() noexcept {
  detail::stop_requested.store(false, std::memory_order_relaxed);
}

}  // namespace platform::os
