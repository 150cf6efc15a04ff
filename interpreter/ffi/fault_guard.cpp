#include "interpreter/ffi/fault_guard.h"

#include <fenv.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

namespace interpreter::ffi {

namespace {

constexpr std::array kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Where a fault on this thread goes back to, set only while a guarded call runs on it (the innermost
// one), and the signal that took it there.
thread_local sigjmp_buf* return_point = nullptr;
thread_local volatile sig_atomic_t caught_signal = 0;

std::mutex handlers_mutex;
int guarded_calls = 0;  // running now, in all threads
// The dispositions that ours replaced while guarded calls run.
std::array<struct sigaction, kFaultSignals.size()> previous{};

const struct sigaction& PreviousOf(int signal) {
  std::size_t i = 0;
  while (i + 1 < kFaultSignals.size() && kFaultSignals[i] != signal) ++i;
  return previous[i];
}

// What would have happened without us.
void HandOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = PreviousOf(signal);
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
  } else {
    // Back to the default action: a fault happens again as this returns; a signal that someone
    // sent does not, so it is sent again.
    sigaction(signal, &before, nullptr);
    if (info->si_code <= 0) raise(signal);
  }
}

// A signal that another process sent (kill -SEGV): no fault of the call running now. One that this
// process sent itself (abort raises SIGABRT) is the call's.
bool SentFromOutside(const siginfo_t* info) {
  return info->si_code <= 0 && info->si_pid != getpid();
}

void OnFault(int signal, siginfo_t* info, void* context) {
  sigjmp_buf* back = return_point;
  if (back != nullptr && !SentFromOutside(info)) {
    return_point = nullptr;
    caught_signal = signal;
    siglongjmp(*back, 1);
  }
  HandOn(signal, info, context);
}

// Our handler of the fault signals, for as long as a guarded call runs in any thread.
class FaultHandlers {
 public:
  FaultHandlers() {
    std::lock_guard lock(handlers_mutex);
    if (guarded_calls++ > 0) return;
    struct sigaction ours {};
    ours.sa_sigaction = &OnFault;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    // The previous disposition is kept before ours can run and look for it.
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i) {
      sigaction(kFaultSignals[i], nullptr, &previous[i]);
      sigaction(kFaultSignals[i], &ours, nullptr);
    }
  }
  ~FaultHandlers() {
    std::lock_guard lock(handlers_mutex);
    if (--guarded_calls > 0) return;
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i) sigaction(kFaultSignals[i], &previous[i], nullptr);
  }
  FaultHandlers(const FaultHandlers&) = delete;
  FaultHandlers& operator=(const FaultHandlers&) = delete;
};

// An alternate signal stack for this thread while a guarded call runs, unless it has one: the
// handler needs a stack that an overflow of the thread's own has not used up. It is taken away
// after the call, so that it is never left set on a thread whose memory for it is gone.
class AlternateStack {
 public:
  AlternateStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
    static const std::size_t size = std::max<std::size_t>(64 * 1024, SIGSTKSZ);
    thread_local std::unique_ptr<char[]> memory;
    if (!memory) memory = std::make_unique<char[]>(size);
    stack_t ours{};
    ours.ss_sp = memory.get();
    ours.ss_size = size;
    set_ = sigaltstack(&ours, nullptr) == 0;
  }
  ~AlternateStack() {
    if (!set_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

 private:
  bool set_ = false;
};

// The caller's floating-point environment, set again however the call ends.
class FloatingPointEnvironment {
 public:
  FloatingPointEnvironment() { fegetenv(&saved_); }
  ~FloatingPointEnvironment() { fesetenv(&saved_); }
  FloatingPointEnvironment(const FloatingPointEnvironment&) = delete;
  FloatingPointEnvironment& operator=(const FloatingPointEnvironment&) = delete;

 private:
  fenv_t saved_{};
};

// This call's place to come back to while it runs; the outer call's again once it has ended, by a
// return, a fault or an exception.
class ReturnPoint {
 public:
  ReturnPoint() : outer_(return_point) {}
  ~ReturnPoint() { return_point = outer_; }
  ReturnPoint(const ReturnPoint&) = delete;
  ReturnPoint& operator=(const ReturnPoint&) = delete;

  void set(sigjmp_buf* place) { return_point = place; }

 private:
  sigjmp_buf* const outer_;
};

}  // namespace

int RunGuarded(void (*call)(void*), void* context) {
  AlternateStack stack;
  FaultHandlers handlers;
  const FloatingPointEnvironment environment;
  ReturnPoint point;
  sigjmp_buf back;
  // The signal mask is saved with the place: the jump from the handler unblocks the signal again.
  if (sigsetjmp(back, 1) != 0) return caught_signal;
  point.set(&back);
  call(context);
  return 0;
}

}  // namespace interpreter::ffi
