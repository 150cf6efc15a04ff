#pragma once
// Work that a stop request cannot reach and that leaves nothing to undo (the database connections
// attaching: a server that never answers, an engine that waits for another process) would hold a
// stop until it returns. While such work runs, a stop ends the process at once instead.

#include <functional>

namespace platform::os {

class StopEndsProcess {
 public:
  // From here until this object goes, a stop request runs `farewell` (on the thread that asks for
  // the stop, or here when the stop came first) and then ends the process with `status`.
  StopEndsProcess(std::function<void()> farewell, int status);
  ~StopEndsProcess();
  StopEndsProcess(const StopEndsProcess&) = delete;
  StopEndsProcess& operator=(const StopEndsProcess&) = delete;

 private:
  [[noreturn]] void end() const;

  std::function<void()> farewell_;
  int status_;
  StopEndsProcess* outer_;
  friend void EndProcessIfAStopEndsIt();
};

// For whoever requests a stop, right after the request: ends the process when a StopEndsProcess
// lives, else returns.
void EndProcessIfAStopEndsIt();

}  // namespace platform::os
