#pragma once
// Work that a stop request cannot reach (the database connections attaching: a server that never
// answers, an engine that waits for another process; the process's own end, which waits for the
// engine) would hold a stop until it returns. While such work runs, a stop ends the process at once
// instead.

#include <functional>

namespace platform::os {

class StopEndsProcess {
 public:
  // What a stop that was requested before this object came does.
  enum class EarlierStop {
    kEndsAtOnce,  // ends the process here: the work has not begun (nothing to undo yet)
    kIsPast,      // nothing: the work is what that stop is waiting for; only a later one ends it
  };

  // From here until this object goes, a stop request runs `farewell` (on the thread that asks for
  // the stop, or here when an earlier stop ends the process at once) and then ends the process with
  // `status`. What stdio holds is not flushed, so the farewell writes without it.
  StopEndsProcess(std::function<void()> farewell, int status, EarlierStop earlier = EarlierStop::kEndsAtOnce);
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

// For whoever receives a stop, right after the request: ends the process when a StopEndsProcess
// lives, else returns.
void EndProcessIfAStopEndsIt();

}  // namespace platform::os
