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

// Waits for the stop signals, which every other thread keeps blocked: the first asks for the stop,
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

// A hangup or quit signal that the starter set to be ignored (nohup) stays ignored.
bool ignoredFromTheStart(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void StopOnTerminationSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    for (const int signal : {SIGHUP, SIGQUIT})
      if (!ignoredFromTheStart(signal)) sigaddset(&signals, signal);
    // Threads started from here on inherit the mask: the database engine's, the GUI's.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(waitForTerminationSignals, signals).detach();
  });
}

}  // namespace interpreter
