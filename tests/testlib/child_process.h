#pragma once
// A program run as a child process, for tests about what a process does when it is signalled or
// killed: started without waiting, watched with bounded waits, never left running.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testlib {

class ChildProcess {
 public:
  // Starts `argv[0]` with the arguments and environment given (each "NAME=value"), its stdout and
  // stderr going to the files named. Signals the test ignores stay ignored in the child.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outPath, const std::string& errPath);
  // Kills the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits, at most `bound`, until the child takes `signal` itself (a handler is installed, or it is
  // blocked for a thread that waits for it).
  bool waitUntilHandling(int signal, std::chrono::milliseconds bound);
  // Waits, at most `bound`, until the child has spent `cpu` of processor time in its own code: for
  // a child that is known to spin from some point on, proof that it got there.
  bool waitUntilBusy(std::chrono::milliseconds cpu, std::chrono::milliseconds bound);
  // Waits, at most `bound`, until the child's main thread has spent no processor time for `still`:
  // for a child that is known to wait from some point on, a sign that it got there.
  bool waitUntilStill(std::chrono::milliseconds still, std::chrono::milliseconds bound);
  // Waits, at most `bound`, until the child has ended, leaving it unreaped (a zombie, as under a
  // host that waits for its children in another order) until waitFor.
  bool waitUntilEnded(std::chrono::milliseconds bound);
  void sendSignal(int signal);
  // Waits at most `bound` for the end; the exit status, or 128 + the signal that ended it. Nothing
  // when it still runs.
  std::optional<int> waitFor(std::chrono::milliseconds bound);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// This process's environment, without the variables whose names are listed.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names);

}  // namespace testlib
