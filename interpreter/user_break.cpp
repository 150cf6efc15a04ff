#include "interpreter/user_break.h"

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <mutex>
#include <thread>

#include "interpreter/error_table.h"
#include "interpreter/script_error.h"
#include "platform/os/stop_ends_process.h"

namespace interpreter {

void ThrowIfUserBreak() {
  if (UserBreakRequested()) RaiseInterpreterError(errc::UserBreak, -1);
}

namespace {

// Waits for SIGTERM and SIGINT, which every other thread keeps blocked: the first asks for the stop,
// a second ends the process as the signal would have without this. Either ends it at once where a
// stop cannot reach the work that runs. No thread is ever interrupted by them (a signal caught by a
// thread waiting in a GUI's event loop leaves the embedded database engine spinning when the
// connection closes).
void waitForTerminationSignals(sigset_t signals) {
  bool asked = false;
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    if (!asked) RequestUserBreak();
    platform::os::EndProcessIfAStopEndsIt();
    if (!asked) {
      asked = true;
      continue;
    }
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    std::raise(signal);
  }
}

}  // namespace

void StopOnTerminationSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Threads started from here on inherit the mask: the database engine's, the GUI's.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(waitForTerminationSignals, signals).detach();
  });
}

}  // namespace interpreter
