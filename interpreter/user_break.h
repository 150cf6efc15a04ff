#pragma once
// A request from outside the script to stop it (a termination signal, a person's interrupt).
// The interpreter checks it at every statement and every loop turn and raises error 3 "User
// break" there, so even a script that never ends stops within one statement of the request. The
// request stays until it is cleared: whatever the script still tries to run stops too, and its
// exception handlers do not take the error. It is the process's stop request, which long file
// reads outside the interpreter heed too.

#include "platform/os/stop_request.h"

namespace interpreter {

// Safe to call from a signal handler.
inline void RequestUserBreak() noexcept {
  platform::os::RequestStop();
}
inline void ClearUserBreak() noexcept {
  platform::os::ClearStopRequest();
}
inline bool UserBreakRequested() noexcept {
  return platform::os::StopRequested();
}

// Raises error 3 "User break" (without a position) when a stop was requested: for the host's own
// loops around the interpreter.
void ThrowIfUserBreak();

// SIGTERM, SIGINT, SIGHUP and SIGQUIT request a user break (a hangup or quit signal that was
// ignored when the process started stays ignored). A second such signal ends the process as it
// would have without this, for a script stuck outside the interpreter's reach (a call into a
// library). Call it before any other thread starts: it blocks the signals in the calling thread,
// whose mask later threads inherit, and a thread of its own takes them. Later calls do nothing.
void StopOnTerminationSignals();

}  // namespace interpreter
