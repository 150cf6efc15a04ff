#include "configurator/program/display_probe.h"

#include <xcb/xcb.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/os/stop_request.h"

namespace configurator {

namespace {

// Shared by the caller and the thread, which may outlive the caller's wait.
struct Probe {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<bool> reached;
};

}  // namespace

bool XDisplayAnswers(const std::string& display, std::chrono::milliseconds deadline) {
  auto probe = std::make_shared<Probe>();
  try {
    std::thread([probe, display] {
      xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
      const bool reached = xcb_connection_has_error(connection) == 0;
      xcb_disconnect(connection);
      std::lock_guard lock(probe->mutex);
      probe->reached = reached;
      probe->answered.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::unique_lock lock(probe->mutex);
  // Looked at often enough that a stop ends the wait within its usual time.
  while (!probe->reached) {
    if (platform::os::StopRequested() || std::chrono::steady_clock::now() >= end) return false;
    probe->answered.wait_for(lock, std::chrono::milliseconds(50));
  }
  return *probe->reached;
}

}  // namespace configurator
