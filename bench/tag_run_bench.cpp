// The batch run of one order at 100, 1,000, 10,000 and 100,000 items against the bare database work
// it must do, and the start-up of a kestrum process against isql-fb.
//
// Each size gets an embedded Firebird database holding one order of that many product items,
// calculated with a rule set of 20 decisions, 10 item expressions per calculation code and 5
// totalizers, and written back. The tag run (the engine's kept outcomes on) is measured end to end
// and in parts (open, calculate, update), once with the update texts sent as written ("literal
// updates") and once through prepared shapes ("prepared updates"). Two floors anchor it, both made
// of the final statements taken from the run's own log and run in one transaction: executed as
// written (the literal floor), and prepared once per shape and executed with their values bound
// (the prepared floor, what the database can do). The four alternate so that each meets the
// database in the same state; the best of each is reported.
//
// Start-up: kestrum running a one-item order as a process, against isql-fb running one select on the
// same file.
//
//   tag_run_bench [rounds] [largest size]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_orders.h"
#include "configurator/rules/tag_run.h"
#include "platform/db/statement_shape.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

extern char** environ;

using namespace configurator;
using namespace testlib;

namespace {

constexpr int kOrder = 5000;
constexpr int kOneItemOrder = 6000;

// The statements of a run log: each entry starts a line with its time stamp.
std::vector<std::string> statementsOf(const std::string& log) {
  std::vector<std::string> statements;
  const std::regex stamp(R"((^|\r\n)\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d-)");
  std::vector<std::pair<std::size_t, std::size_t>> starts;  // match position, text start
  for (auto it = std::sregex_iterator(log.begin(), log.end(), stamp); it != std::sregex_iterator(); ++it)
    starts.emplace_back(it->position(0), it->position(0) + it->length(0));
  for (std::size_t n = 0; n < starts.size(); ++n) {
    const std::size_t end = n + 1 < starts.size() ? starts[n + 1].first : log.size() - 2;  // final CR LF
    statements.push_back(log.substr(starts[n].second, end - starts[n].second));
  }
  return statements;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double literalFloor(platform::db::Connection& connection, const std::vector<std::string>& statements) {
  const auto start = Clock::now();
  connection.startTransaction();
  for (const std::string& s : statements) connection.execute(s);
  connection.commit();
  return seconds(start);
}

// The statements split beforehand; each shape is prepared once inside the measured time.
struct Shaped {
  std::string text;
  std::optional<platform::db::StatementShape> shape;
  std::string key;
};

double preparedFloor(platform::db::Connection& connection, const std::vector<Shaped>& statements) {
  const auto start = Clock::now();
  connection.startTransaction();
  std::unordered_map<std::string, std::unique_ptr<platform::db::ShapeStatement>> prepared;
  for (const Shaped& s : statements) {
    if (s.shape && !s.shape->literals.empty()) {
      auto& statement = prepared[s.key];
      if (!statement) statement = connection.prepareShape(*s.shape);
      if (statement && statement->execute(s.shape->literals)) continue;
    }
    connection.execute(s.text);
  }
  connection.commit();
  return seconds(start);
}

struct Best {
  TagRunTimings run;
  bool any = false;
  void keep(const TagRunTimings& t) {
    if (!any || t.total < run.total) run = t;
    any = true;
  }
};

struct SizeResult {
  int items = 0;
  Best literal, prepared;
  double literalFloor = 1e9, preparedFloor = 1e9;
};

SizeResult measure(int items, int rounds) {
  SizeResult result;
  result.items = items;
  testlib::TestDatabase db;
  storeBenchRules(db);
  testlib::insertOrder(db, 100, kOrder, items);
  TempFolder folder;
  auto connection = db.connect();

  auto tagRun = [&](bool prepared) {
    TagRunTimings t;
    TagRunOptions options;
    options.pasta = folder.path();
    options.preparedUpdates = prepared;
    options.timings = &t;
    ProcessaDocumento(1, kOrder, *connection, nullptr, options);
    return t;
  };

  // A first run makes the statements of the floors and warms the database up.
  tagRun(false);
  const auto logs = filesIn(folder.path() + "regrasNF/LogNF");
  const std::vector<std::string> statements =
      statementsOf(readFile(folder.path() + "regrasNF/LogNF/" + logs.back()));
  if (statements.size() != static_cast<std::size_t>(items) + 1) {
    std::fprintf(stderr, "expected %d statements, found %zu\n", items + 1, statements.size());
    std::exit(1);
  }
  std::vector<Shaped> shaped;
  for (const std::string& s : statements) {
    Shaped one{s, platform::db::shapeOfUpdate(s), ""};
    if (one.shape) one.key = one.shape->key();
    shaped.push_back(std::move(one));
  }

  for (int r = 0; r < rounds; ++r) {
    result.literalFloor = std::min(result.literalFloor, literalFloor(*connection, statements));
    result.literal.keep(tagRun(false));
    result.preparedFloor = std::min(result.preparedFloor, preparedFloor(*connection, shaped));
    const TagRunTimings t = tagRun(true);
    if (t.statements.prepared + 2 < static_cast<std::uint64_t>(items)) {
      std::fprintf(stderr, "only %llu of %d statements prepared\n",
                   static_cast<unsigned long long>(t.statements.prepared), items + 1);
      std::exit(1);
    }
    result.prepared.keep(t);
  }
  return result;
}

void printSize(const SizeResult& r) {
  auto row = [&](const char* name, const char* open, const char* calculate, double update, double total) {
    std::printf("%8d  %-17s %8s %9s %8.4f %8.4f %9.0f %9.2f %10.2f\n", r.items, name, open, calculate, update,
                total, r.items / total, total / r.literalFloor, total / r.preparedFloor);
  };
  auto runRow = [&](const char* name, const TagRunTimings& t) {
    char open[32], calculate[32];
    std::snprintf(open, sizeof open, "%.4f", t.open);
    std::snprintf(calculate, sizeof calculate, "%.4f", t.calculate);
    row(name, open, calculate, t.update, t.total);
  };
  runRow("literal updates", r.literal.run);
  runRow("prepared updates", r.prepared.run);
  row("literal floor", "", "", r.literalFloor, r.literalFloor);
  row("prepared floor", "", "", r.preparedFloor, r.preparedFloor);
  std::fflush(stdout);
}

// Runs a program with its output thrown away; the exit status.
int runQuietly(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// kestrum on a one-item order, start-up included, against isql-fb running one select on the file.
void measureStartUp(int rounds) {
  testlib::TestDatabase db;
  storeBenchRules(db);
  testlib::insertOrder(db, 101, kOneItemOrder, 1);
  TempFolder programFolder;
  writeSettings(programFolder.path(), db.path());
  writeFile(programFolder.path() + "select.sql",
            "select count(*) from os where os = " + std::to_string(kOneItemOrder) + ";\n");
  double kestrum = 1e9, isql = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    const ProcessResult result =
        runKestrum(programFolder.path(), {"<OS>" + std::to_string(kOneItemOrder) + "</OS>"});
    kestrum = std::min(kestrum, seconds(start));
    if (result.exitCode != 0) {
      std::fprintf(stderr, "kestrum failed: %s\n", result.err.c_str());
      std::exit(1);
    }
    start = Clock::now();
    const int status = runQuietly(
        {"isql-fb", "-q", "-user", "SYSDBA", "-i", programFolder.path() + "select.sql", db.path()});
    isql = std::min(isql, seconds(start));
    if (status != 0) {
      std::fprintf(stderr, "isql-fb failed (%d)\n", status);
      std::exit(1);
    }
  }
  std::printf("\nStart-up, best of %d rounds (seconds)\n", rounds);
  std::printf("  kestrum, one-item order      %8.4f  %6.2f x isql-fb\n", kestrum, kestrum / isql);
  std::printf("  isql-fb, one select          %8.4f\n", isql);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int largest = argc > 2 ? std::atoi(argv[2]) : 100000;

  std::printf("Tag run of one order: 20 decisions, 10 item expressions per code, 5 totalizers, cache on\n");
  std::printf("embedded Firebird, best of %d rounds (seconds)\n\n", rounds);
  std::printf("%8s  %-17s %8s %9s %8s %8s %9s %9s %10s\n", "items", "", "open", "calculate", "update",
              "total", "items/s", "x literal", "x prepared");
  std::vector<SizeResult> results;
  for (int items = 100; items <= largest; items *= 10) {
    results.push_back(measure(items, rounds));
    printSize(results.back());
  }
  if (results.size() >= 2) {
    const SizeResult& a = results[results.size() - 2];
    const SizeResult& b = results.back();
    const double scale = static_cast<double>(b.items) / a.items;
    std::printf("\n%d -> %d items, time per item against linear:", a.items, b.items);
    std::printf(" literal updates %.2f, prepared updates %.2f, literal floor %.2f, prepared floor %.2f\n",
                b.literal.run.total / a.literal.run.total / scale,
                b.prepared.run.total / a.prepared.run.total / scale, b.literalFloor / a.literalFloor / scale,
                b.preparedFloor / a.preparedFloor / scale);
  }
  measureStartUp(std::max(rounds, 5));
  return 0;
}
