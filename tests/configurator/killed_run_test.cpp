// A batch run killed at points before, during and after its commit: no run log under its final
// name claims statements that were not committed.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;

namespace {

constexpr const char* kUnfinished = ".inacabado";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(KilledRun, NoRunLogClaimsWhatWasNotCommitted) {
  struct Case {
    std::string point;
    int committed;  // 1 yes, 0 no, -1 either
    int finalLogs;  // logs under their final names; -1: as the commit went
  };
  const std::vector<Case> cases = {
      {"logs-written", 0, 0},
      {"committing", -1, -1},
      {"committed", 1, 0},
      {"finished", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    testlib::TestDatabase db;
    loadDemoRules(db);
    TempFolder folder;
    std::filesystem::create_directory(folder.path() + "regrasNF");
    // The child's engine keeps its lock table apart from this process's: a kill that lands while
    // the child holds the table's mutex would leave this process waiting on it for ever.
    std::filesystem::create_directory(folder.path() + "lock");
    std::vector<std::string> environment = testlib::environmentWithout({"FIREBIRD_LOCK"});
    environment.push_back("FIREBIRD_LOCK=" + folder.path() + "lock/");
    testlib::ChildProcess child({std::string(KESTRUM_BINARY_DIR) + "/tests/configurator/tag_run_child",
                                 db.path(), folder.path(), "1001", c.point},
                                environment, folder.path() + ".out", folder.path() + ".err");
    const std::optional<int> status = child.waitFor(std::chrono::minutes(2));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGKILL) << readFile(folder.path() + ".err");

    auto connection = db.connect();
    auto query = connection->openQuery("select valortotal from os where os = 1001");
    const bool committed = !query->field(0).isNull();
    if (c.committed >= 0) {
      EXPECT_EQ(committed, c.committed == 1);
    }

    int finals = 0, unfinished = 0;
    for (const std::string& name : filesIn(folder.path() + "regrasNF/LogNF")) {
      if (endsWith(name, kUnfinished)) {
        ++unfinished;
        continue;
      }
      ++finals;
      EXPECT_TRUE(committed) << name << " claims statements that were rolled back";
      EXPECT_TRUE(endsWith(readFile(folder.path() + "regrasNF/LogNF/" + name), "\r\n")) << name;
    }
    EXPECT_EQ(finals + unfinished, 2);
    if (c.finalLogs >= 0) {
      EXPECT_EQ(finals, c.finalLogs);
    }
  }
}
