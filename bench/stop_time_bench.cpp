// Time from a stop (SIGTERM) to the end of the kestrum process during the batch run of a 60,000-item
// order, the stop sent at random moments of the run (seeded: the same moments on every call), first
// on an idle machine and then with busy loops on the other cores. Prints min, median and max of the
// time each stop took, the exit statuses seen and the load average during the stops.
//
//   stop_time_bench [stops [busy loops [kestrum executable...]]]
//
// Defaults: 10 stops, 7 busy loops (a load of about 7 on 8 cores), the kestrum of this build. Several
// executables (an older build and this one) take turns at each moment, so that each meets the same
// order, moments and load.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_orders.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kOrder = 5000;
constexpr int kItems = 60000;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string oneMinute;
  file >> oneMinute;
  return oneMinute;
}

// Processes that spin until they are ended: a load of one each.
class BusyLoops {
 public:
  explicit BusyLoops(int count) {
    for (int n = 0; n < count; ++n) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyLoops() {
    for (const pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  std::vector<pid_t> pids_;
};

struct Stops {
  std::vector<double> times;    // signal to exit, seconds
  std::map<int, int> statuses;  // exit status: count
  int finishedFirst = 0;        // runs that ended before their stop came
  std::string load;
};

// One run, stopped after `delay`.
void stopOnce(const std::string& folder, double delay, Stops& stops) {
  auto child = startKestrum(folder, {"<OS>" + std::to_string(kOrder) + "</OS>"});
  if (child->waitFor(std::chrono::milliseconds(static_cast<long>(delay * 1000)))) {
    ++stops.finishedFirst;
    outputOf(folder, *child->waitFor(std::chrono::seconds(0)));
    return;
  }
  child->sendSignal(SIGTERM);
  const auto signalled = Clock::now();
  const std::optional<int> status = child->waitFor(std::chrono::minutes(2));
  stops.times.push_back(seconds(Clock::now() - signalled));
  ++stops.statuses[status.value_or(-1)];
  outputOf(folder, status.value_or(-1));
}

// The stops of each program, in the order of `folders`.
std::vector<Stops> measure(const std::vector<std::string>& folders, const std::vector<double>& delays,
                           int busyLoops) {
  BusyLoops load(busyLoops);
  std::vector<Stops> stops(folders.size());
  for (const double delay : delays)
    for (std::size_t n = 0; n < folders.size(); ++n) stopOnce(folders[n], delay, stops[n]);
  for (Stops& s : stops) {
    s.load = loadAverage();
    std::sort(s.times.begin(), s.times.end());
  }
  return stops;
}

void print(const std::string& name, const Stops& s) {
  if (s.times.empty()) {
    std::printf("%-40s no run was stopped\n", name.c_str());
    return;
  }
  std::string statuses;
  for (const auto& [status, count] : s.statuses)
    statuses += std::to_string(count) + "x" + std::to_string(status) + " ";
  std::printf("%-40s %6zu %8.3f %8.3f %8.3f %8s   %s(%d ended before the stop)\n", name.c_str(),
              s.times.size(), s.times.front(), s.times[s.times.size() / 2], s.times.back(), s.load.c_str(),
              statuses.c_str(), s.finishedFirst);
}

}  // namespace

int main(int argc, char** argv) {
  const int stops = argc > 1 ? std::atoi(argv[1]) : 10;
  const int busyLoops = argc > 2 ? std::atoi(argv[2]) : 7;
  std::vector<std::string> programs;
  for (int n = 3; n < argc; ++n) programs.push_back(argv[n]);
  if (programs.empty()) programs.push_back(KESTRUM_EXECUTABLE);

  testlib::TestDatabase db;
  storeBenchRules(db);
  insertOrder(db, 100, kOrder, kItems);
  // A program folder each, all on the one database: the runs take turns.
  std::vector<std::unique_ptr<TempFolder>> folders;
  std::vector<std::string> paths;
  for (const std::string& program : programs) {
    folders.push_back(std::make_unique<TempFolder>());
    paths.push_back(folders.back()->path());
    std::filesystem::copy_file(program, paths.back() + "kestrum");
    writeSettings(paths.back(), db.path());
  }

  // A whole run sets the span the stops are spread over.
  const auto start = Clock::now();
  const ProcessResult whole = runKestrum(paths.front(), {"<OS>" + std::to_string(kOrder) + "</OS>"});
  const double span = seconds(Clock::now() - start);
  if (whole.exitCode != 0) {
    std::fprintf(stderr, "the whole run failed (%d): %s\n", whole.exitCode, whole.err.c_str());
    return 1;
  }
  std::mt19937 random(23);
  std::uniform_real_distribution<double> moment(0.05 * span, 0.95 * span);
  std::vector<double> delays;
  for (int n = 0; n < stops; ++n) delays.push_back(moment(random));

  std::printf("Stop of a %d-item run (a whole run takes %.2f s): time from SIGTERM to exit, seconds\n\n",
              kItems, span);
  std::printf("%-40s %6s %8s %8s %8s %8s   %s\n", "", "stops", "min", "median", "max", "load",
              "exit statuses");
  for (const int loops : {0, busyLoops}) {
    const std::vector<Stops> measured = measure(paths, delays, loops);
    for (std::size_t n = 0; n < programs.size(); ++n)
      print((loops == 0 ? std::string("idle") : std::to_string(loops) + " busy loops") + ", " +
                programs[n],
            measured[n]);
  }
  return 0;
}
