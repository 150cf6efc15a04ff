#include "interpreter/user_break.h"

#include <csignal>

#include "interpreter/error_table.h"
#include "interpreter/script_error.h"

namespace interpreter {

namespace detail {
std::atomic<bool> user_break{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
}  // namespace detail

void RequestUserBreak() noexcept {
  detail::user_break.store(true, std::memory_order_relaxed);
}

void ClearUserBreak() noexcept {
  detail::user_break.store(false, std::memory_order_relaxed);
}

void ThrowIfUserBreak() {
  if (UserBreakRequested()) RaiseInterpreterError(errc::UserBreak, -1);
}

namespace {

void onTerminationSignal(int signal) {
  std::signal(signal, SIG_DFL);
  RequestUserBreak();
}

}  // namespace

void StopOnTerminationSignals() {
  std::signal(SIGTERM, onTerminationSignal);
  std::signal(SIGINT, onTerminationSignal);
}

}  // namespace interpreter
