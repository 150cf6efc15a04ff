#include "platform/os/stop_ends_process.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/os/stop_request.h"

namespace platform::os {
namespace {

// The work that is running, if any. Whoever ends the process does so holding the lock, so the
// farewell is said once, and the work cannot leave its scope half way through it.
std::mutex activeMutex;
StopEndsProcess* active = nullptr;

}  // namespace

StopEndsProcess::StopEndsProcess(std::function<void()> farewell, int status, EarlierStop earlier)
    : farewell_(std::move(farewell)), status_(status) {
  std::lock_guard lock(activeMutex);
  outer_ = std::exchange(active, this);
  if (earlier == EarlierStop::kEndsAtOnce && StopRequested()) end();
}

StopEndsProcess::~StopEndsProcess() {
  std::lock_guard lock(activeMutex);
  active = outer_;
}

// Nothing of stdio is flushed: a stream that a library left before a full pipe would hold the end,
// and the lock with it, for ever.
void StopEndsProcess::end() const {
  if (farewell_) farewell_();
  std::_Exit(status_);
}

void EndProcessIfAStopEndsIt() {
  std::lock_guard lock(activeMutex);
  if (active != nullptr) active->end();
}

}  // namespace platform::os
