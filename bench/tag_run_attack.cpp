// The batch run attacked as a careless or hostile host would: rules that never end, stopped by
// SIGTERM; kills spread over a large run; a full log disk; decisions that fail with nobody to read
// their boxes. Prints one table per attack with what the checks found; run by hand.
//
//   tag_run_attack [ITEMS [KILLS]]   (defaults 20000 items and 20 kills)

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/firebird/firebird_connection.h"

#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

using namespace testlib;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Order number given both to the inserted large order and to the tag of each run, so the kills
// check reads back the same order the run worked on.
constexpr int kOrder = 5000;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opens its own connection on each call and returns the first column of the first row as text;
// both no row and a null value give "<null>", so callers compare against "0" for counts and
// against "<null>" for a total never written.
std::string scalar(const std::string& database, const std::string& sql) {
  platform::db::FirebirdConnection connection(database, "SYSDBA", "", "", 3, "WIN1252");
  auto query = connection.openQuery(sql);
  return query->eof() || query->field(0).isNull() ? std::string("<null>") : query->field(0).asString();
}

struct Logs {
  int finals = 0;
  int unfinished = 0;
};

// Names ending in ".inacabado" count as unfinished and every other name as final; the size check
// needs at least one character before the suffix, so "x.inacabado" (11 characters) is unfinished
// while a bare ".inacabado" counts as final.
Logs logsIn(const std::string& folder) {
  Logs logs;
  for (const std::string& name : filesIn(folder + "regrasNF/LogNF")) {
    if (name.size() > 10 && name.compare(name.size() - 10, 10, ".inacabado") == 0)
      ++logs.unfinished;
    else
      ++logs.finals;
  }
  return logs;
}

// A program folder with its settings for a database file.
struct Program {
  // The folder member is built before this body runs, so the settings file lands in a folder that
  // already exists.
  explicit Program(const std::string& database) { writeSettings(folder.path(), database); }
  TempFolder folder;
};

// All rows go in under one transaction and one commit. Item n uses product 1 + n % 7, quantity 1 +
// n % 97 and discount n % 11; for n = 8 that is product 2 at price 12.345, quantity 9, discount 8.
void insertLargeOrder(const testlib::TestDatabase& db, int items) {
  auto connection = db.connect();
  connection->startTransaction();
  connection->execute("INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA, REVCONS, VALORFRETE) VALUES (100, " +
                      std::to_string(kOrder) + ", 2, 1, 1, 1, 80)");
  // Indexed by product - 1, which stays in 0..6 because product is 1 + n % 7.
  static const char* prices[] = {"3500", "12.345", "1899.9", "42.5", "8.75", "89.9", "5"};
  for (int n = 1; n <= items; ++n) {
    const int product = 1 + n % 7;
    connection->execute(
        "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODPRO, QUANTIDADE, PRECO, VALORDESCONTO) VALUES (100, " +
        std::to_string(n) + ", " + std::to_string(product) + ", " + std::to_string(1 + n % 97) + ", " +
        prices[product - 1] + ", " + std::to_string(n % 11) + ")");
  }
  // Three service items of code 501 are added whatever the product count, which is why the printed
  // heading names 3 service items.
  for (int n = 1; n <= 3; ++n)
    connection->execute(
        "INSERT INTO OSITENSSER (CODOS, NUMITEM, CODSERVICO, DESCRICAO, QUANTIDADE, PRECO, ALIQISS) VALUES "
        "(100, " +
        std::to_string(n) + ", 501, 'Servi\xE7o', 1, 100, 5)");
  connection->commit();
}

// Rules that never end, each stopped by SIGTERM once it spins.
void loopingRules() {
  struct Case {
    const char* name;
    int level;  // 2 item, 1 order
    const char* formula;
  };
  // Each formula first yields 0 and then enters a loop with no exit, some of them wrapped in try
  // blocks.
  const Case cases[] = {
      {"item: while true do ;", 2, "0; while true do ;"},
      {"item: repeat until false", 2, "0; repeat until false"},
      {"item: loop inside try/except", 2, "0; while true do try while true do ; except end;"},
      {"order: repeat with try/finally", 1, "0; repeat try repeat until false; finally end; until false"},
      {"order: nested while", 1, "0; while true do while 1 = 1 do ;"},
  };
  std::printf("Rules that never end, stopped by SIGTERM once spinning (order 1001, demo rules)\n");
  std::printf("%-36s %10s %6s %10s %10s\n", "rule", "stopped in", "exit", "db kept", "run logs");
  for (const Case& c : cases) {
    testlib::TestDatabase db;
    loadDemoRules(db);
    // For every calculation code, so that whichever code the decisions give runs the loop.
    const std::string values =
        ", 99, 'laco', " + std::to_string(c.level) + ", 'VALORTOTAL', " + quoted(c.formula);
    // The SELECT DISTINCT gives one expression per calculation code in GRUPOEXP, and the UNION
    // with RDB$DATABASE adds code 0; UNION drops the duplicate row if code 0 is already among
    // them.
    db.run("INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) SELECT DISTINCT CODCALC" +
           values + " FROM GRUPOEXP UNION SELECT 0" + values + " FROM RDB$DATABASE");
    Program program(db.path());
    auto child = startKestrum(program.folder.path(), {"<OS>1001</OS>"});
    // The signal is sent only after the child is seen busy; a case that is not busy within the
    // wait is reported and skipped, with nothing measured for it.
    if (!child->waitUntilBusy(std::chrono::milliseconds(1500), std::chrono::seconds(60))) {
      std::printf("%-36s did not spin\n", c.name);
      continue;
    }
    // The clock starts before the signal, so the time includes its delivery.
    const auto start = Clock::now();
    child->sendSignal(SIGTERM);
    // After 30 seconds with no exit the status is empty, printed as "running", and -1 is passed on
    // to outputOf.
    const std::optional<int> status = child->waitFor(std::chrono::seconds(30));
    const double stopped = secondsSince(start);
    outputOf(program.folder.path(), status.value_or(-1));
    // Kept means no order has a total and no product item has a calculation code other than null
    // or 12.
    const bool kept =
        scalar(db.path(), "select count(*) from os where valortotal is not null") == "0" &&
        scalar(db.path(), "select count(*) from ositenspro where codcalc is not null and codcalc <> 12") ==
            "0";
    const Logs logs = logsIn(program.folder.path());
    std::printf("%-36s %8.0fms %6s %10s %4d final %d unfinished\n", c.name, stopped * 1000,
                status ? std::to_string(*status).c_str() : "running", kept ? "yes" : "NO", logs.finals,
                logs.unfinished);
  }
  std::printf("\n");
}

// One large run killed at points spread over its length.
void kills(int items, int kills) {
  testlib::TestDatabase prepared;
  loadDemoRules(prepared);
  insertLargeOrder(prepared, items);
  const std::string tag = "<OS>" + std::to_string(kOrder) + "</OS>";

  // Each run works on a copy of the prepared file.
  TempFolder copies;
  // Each call copies the prepared file afresh, overwriting a leftover copy of the same number.
  auto copyOf = [&](int n) {
    const std::string path = copies.path() + "run" + std::to_string(n) + ".fdb";
    fs::copy_file(prepared.path(), path, fs::copy_options::overwrite_existing);
    return path;
  };
  // One uninterrupted run on copy 0 gives the run length that the kill points are spread over; if
  // it fails, no kills are made.
  double whole = 0;
  {
    const std::string database = copyOf(0);
    Program program(database);
    const auto start = Clock::now();
    const ProcessResult r = runKestrum(program.folder.path(), {tag});
    whole = secondsSince(start);
    if (r.exitCode != 0) {
      std::fprintf(stderr, "the run failed: %s\n", r.err.c_str());
      return;
    }
  }
  std::printf("A run of %d product items and 3 service items (%.2f s), SIGKILL at %d points\n", items, whole,
              kills);
  std::printf("%5s %9s %10s %12s %12s %s\n", "kill", "at", "committed", "final logs", "unfinished",
              "verdict");
  int bad = 0;
  for (int k = 1; k <= kills; ++k) {
    const std::string database = copyOf(k);
    Program program(database);
    // Kill k of n falls at k/(n+1) of the run: with a 10 s run and 20 kills, kill 1 comes at 0.48
    // s and kill 20 at 9.52 s, never at the very start or end.
    const double at = whole * k / (kills + 1);
    auto child = startKestrum(program.folder.path(), {tag});
    // The sleep begins after startKestrum returns, so each point is measured from that moment.
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    child->sendSignal(SIGKILL);
    const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
    outputOf(program.folder.path(), status.value_or(-1));
    // The order counts as committed when its total reads back as anything but "<null>".
    const bool committed =
        scalar(database, "select valortotal from os where os = " + std::to_string(kOrder)) != "<null>";
    const Logs logs = logsIn(program.folder.path());
    // A final log with nothing committed is the case counted as bad; an unfinished log or a commit
    // with no final log is not.
    const bool lies = logs.finals > 0 && !committed;
    bad += lies ? 1 : 0;
    std::printf("%5d %8.2fs %10s %12d %12d %s\n", k, at, committed ? "yes" : "no", logs.finals,
                logs.unfinished, lies ? "A LOG CLAIMS UNCOMMITTED STATEMENTS" : "ok");
    // Each copy is removed after its kill, so only one copy of the large file is kept at a time.
    fs::remove(database);
  }
  std::printf("logs claiming uncommitted statements: %d of %d kills\n\n", bad, kills);
}

// What the exit status says in the cases that used to end with 0.
void exitStatuses() {
  struct Case {
    const char* name;
    const char* sql;  // run on the demo database first
    bool fullLogDisk;
    int expected;
  };
  // A case with an empty sql runs the demo rules unchanged; the expected statuses are 0, 1, 3 and
  // 4.
  const Case cases[] = {
      {"clean run", "", false, 0},
      {"a decision fails to run (no display)",
       "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
       "''x''')",
       false, 4},
      {"run log folder on a full disk", "", true, 3},
      {"full log disk and a failed decision",
       "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
       "''x''')",
       true, 4},
      {"services item update text empty", "UPDATE NFREGRASSERV SET SQLUPITENS = ''", false, 0},
      {"statement refused by the server",
       "UPDATE NFREGRASSERV SET SQLUPMESTRE = 'update os set naoexiste = 1'", false, 1},
  };
  std::printf("Exit statuses\n%-40s %8s %8s\n", "case", "status", "expected");
  for (const Case& c : cases) {
    testlib::TestDatabase db;
    loadDemoRules(db);
    if (*c.sql) db.run(c.sql);
    Program program(db.path());
    std::vector<std::string> wrapper;
    if (c.fullLogDisk) {
      wrapper = testlib::fullLogDiskWrapper(program.folder.path());
    }
    auto child = startKestrum(program.folder.path(), {"<OS>1001</OS>"}, wrapper);
    // A run still going after 2 minutes is handed on as -1, which then differs from any expected
    // status.
    const ProcessResult r =
        outputOf(program.folder.path(), child->waitFor(std::chrono::minutes(2)).value_or(-1));
    std::printf("%-40s %8d %8d%s\n", c.name, r.exitCode, c.expected,
                r.exitCode == c.expected ? "" : "  DIFFERS");
  }
  std::printf("\n");
}

}  // namespace

// A non-numeric argument makes atoi return 0; with KILLS at 0 only the whole run is made and no
// kill follows.
int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int killCount = argc > 2 ? std::atoi(argv[2]) : 20;
  loopingRules();
  exitStatuses();
  kills(items, killCount);
  return 0;
}
