/*
 * Runs a program as a child with posix_spawn, its stdout and stderr sent to files, and watches it
 * through /proc and waitpid or waitid in polling loops, each bounded by a deadline. All the waits
 * share one cached exit status, status_, which waitFor fills when it reaps the child. After that,
 * waitFor, waitUntilEnded and sendSignal answer from the cache instead of the pid, which may by
 * then belong to another process. waitUntilEnded looks with WNOWAIT, so the child stays a zombie
 * until waitFor reaps it. The destructor kills and reaps any child that was never reaped.
 */
#include "tests/testlib/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testlib {

namespace {

// Builds the null-terminated argv or envp array that posix_spawn takes. The pointers point into
// the buffers of `texts`, so those strings must stay alive and unchanged until the spawn; the
// constructor keeps its own copies for that.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The signals a process takes itself, from its status in /proc: those it catches, and those its
// main thread blocks (a thread of its own waits for them), which then no longer end it.
unsigned long long takenSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  unsigned long long taken = 0;
  // SigCgt and SigBlk are hexadecimal masks in which bit n-1 stands for signal n. They are ORed,
  // so a signal counts whether it is caught or blocked. A status file that cannot be read (process
  // gone) gives 0.
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0 || line.rfind("SigBlk:", 0) == 0)
      taken |= std::stoull(line.substr(7), nullptr, 16);
  return taken;
}

// Processor time spent in the process's own code, from its status in /proc.
std::chrono::milliseconds userTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which ends with the last ')': utime is the 12th of them.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  // If fewer than 12 fields can be read, `field` keeps the last one read; if none was read, it
  // stays empty and counts as 0.
  for (int n = 0; n < 12 && fields >> field;) ++n;
  const long long ticks = std::stoll(field.empty() ? "0" : field);
  // Converts clock ticks to milliseconds: 250 ticks at 100 ticks a second give 2500 ms.
  return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// Processor time of the process's main thread, in clock ticks.
long long mainThreadTicks(pid_t pid) {
  // The main thread's task entry (its thread id equals the pid), so time spent by the child's
  // other threads does not count here.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // -1 when the thread's stat cannot be read; waitUntilStill takes that as just another reading.
  if (text.empty()) return -1;
  // utime and stime are the 12th and 13th fields after the command name.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  // Sums utime and stime, so time the kernel spends on the thread's behalf also keeps it from
  // counting as still.
  for (int n = 1; n <= 13 && fields >> field; ++n)
    if (n >= 12) ticks += std::stoll(field);
  return ticks;
}

}  // namespace

std::vector<std::string> environmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool dropped = false;
    // Only a match of "NAME=" at the very start drops an entry: dropping LANG leaves LANGUAGE in
    // place.
    for (const std::string& name : names) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) environment.push_back(entry);
  }
  return environment;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& outPath, const std::string& errPath) {
  // Copies, because pointersTo needs writable strings whose buffers stay valid until posix_spawn
  // returns.
  std::vector<std::string> args = argv, env = environment;
  std::vector<char*> argp = pointersTo(args), envp = pointersTo(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened in the child before it runs: fds 1 and 2 are replaced and earlier contents are
  // truncated, while stdin is inherited.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With no spawn attributes, the signal mask and ignored dispositions carry over to the child.
  // posix_spawn does not search PATH, so argv[0] must be a path.
  const int rc = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv.at(0));
}

ChildProcess::~ChildProcess() {
  // Nothing to do when the child was already reaped or was never started. Otherwise it is killed
  // and waited for, so no zombie is left behind.
  if (status_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool ChildProcess::waitUntilHandling(int signal, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  // Signal n is bit n-1 of the masks: SIGTERM (15) is 0x4000.
  const unsigned long long bit = 1ull << (signal - 1);
  while (std::chrono::steady_clock::now() < end) {
    if ((takenSignals(pid_) & bit) != 0) return true;
    // A child that has ended can never take the signal, so this answers false at once; this check
    // also reaps it.
    if (waitFor(std::chrono::milliseconds(0))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool ChildProcess::waitUntilBusy(std::chrono::milliseconds cpu, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (waitFor(std::chrono::milliseconds(0))) return false;
    if (userTime(pid_) >= cpu) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ChildProcess::waitUntilStill(std::chrono::milliseconds still, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  long long ticks = mainThreadTicks(pid_);
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    if (waitFor(std::chrono::milliseconds(0))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long now = mainThreadTicks(pid_);
    // Any change in the tick count restarts the quiet period. Ticks are coarse, so a thread that
    // uses less than one tick between 50 ms samples counts as still.
    if (now != ticks) {
      ticks = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= still) {
      return true;
    }
  }
  return false;
}

bool ChildProcess::waitUntilEnded(std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (status_) return true;
    siginfo_t info{};
    // WNOHANG returns 0 with si_pid left 0 while the child still runs, hence the pid check.
    // WNOWAIT leaves the status for waitFor to collect.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_)
      return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::sendSignal(int signal) {
  // Once the child is reaped its pid may be reused, so no signal is sent.
  if (!status_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds bound) {
  if (status_) return status_;
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // An exit code, or 128 plus the signal: a child ended by SIGKILL (9) gives 137. A bound of 0
      // makes exactly one check.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testlib
