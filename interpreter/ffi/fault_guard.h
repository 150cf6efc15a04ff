#pragma once
// Runs a call into foreign code so that a fault in it (SIGSEGV, SIGBUS, SIGFPE, SIGILL, and SIGABRT
// from abort) comes back to the caller instead of ending the process.
//
// While at least one guarded call runs, the process's handler of those signals is ours: a fault on a
// thread inside a guarded call jumps back to that call's start, one anywhere else is handed to the
// disposition there was before (another handler, a sanitizer's, or the default action), and so is
// one that another process sent (kill -SEGV): it is no fault of the call. Outside guarded calls the
// dispositions are what they were. The handler runs on an alternate signal stack, so a stack
// overflow in the foreign code comes back as well: the thread's own one when it has one, else one of
// ours for the duration of the call.
//
// The floating-point environment (rounding mode, exception masks, the x87 control word) is the
// caller's again after the call, however it ended: foreign code that changes it changes nothing that
// is computed after it.
//
// What the foreign code was doing when it faulted is abandoned where it stood: frames of it are not
// unwound, locks it held stay held, memory it had allocated is lost. A C++ exception that leaves the
// call passes on to the caller.

namespace interpreter::ffi {

// Calls `call(context)`. Returns 0 when it returned, or the number of the signal that ended it.
// Only frames of `call` and what it calls are jumped over: they must own nothing that needs a
// destructor. A guarded call inside a guarded call comes back to the inner one; after it ends, the
// outer one is guarded again.
int RunGuarded(void (*call)(void*), void* context);

}  // namespace interpreter::ffi
