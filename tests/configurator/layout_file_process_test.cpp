// What stands in place of a layout file that a batch run reads (a pipe nobody writes to, a device,
// a folder, a file beyond the size limit) is no layout: the run neither waits for it nor reads it
// without end, and a termination signal is honoured as in any run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/grid_layout_file.h"
#include "support/grid_sort.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;

namespace {

namespace fs = std::filesystem;

// A valid layout that sorts the totalizers by name, made larger than the limit with more columns.
std::string layoutBeyondTheLimit() {
  std::vector<platform::ui::GridColumn> columns(support::kLayoutFileLimit / 8);
  columns.front().fieldName = "Nome";
  columns.front().titleFont.color = support::colors::clMaroon;
  return support::writeColumnLayout(columns);
}

struct Case {
  const char* what;
  std::function<void(const std::string& path)> put;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"a pipe nobody writes to",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
      {"a valid layout beyond the size limit",
       [](const std::string& path) {
         const std::string bytes = layoutBeyondTheLimit();
         ASSERT_GT(bytes.size(), support::kLayoutFileLimit);
         writeFile(path, bytes);
       }},
  };
  return all;
}

// A program folder with the settings for a database of its own that holds the demo rules.
struct Program {
  Program() {
    loadDemoRules(db);
    writeSettings(folder.path(), db.path());
    fs::create_directories(folder.path() + "Dados/Cols");
  }
  std::string layoutPath() const { return folder.path() + "Dados/Cols/GridColsKovrelTotais"; }

  std::string value(const std::string& sql) const {
    auto connection = db.connect();
    auto query = connection->openQuery(sql);
    return query->eof() ? std::string("<none>") : query->field(0).asString();
  }

  TestDatabase db;
  TempFolder folder;
};

}  // namespace

TEST(OddLayoutFile, TheRunGoesThroughAsWithoutALayout) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    Program program;
    c.put(program.layoutPath());
    auto child = startKestrum(program.folder.path(), {"<OS>1001</OS>"});
    const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running";
    const ProcessResult r = outputOf(program.folder.path(), *status);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(program.value("select valorprodutos from os where os = 1001"), "7275,9655");
    EXPECT_EQ(program.value("select valorservicos from os where os = 1001"), "329,8");
  }
}

TEST(OddLayoutFile, ATerminationSignalStopsTheRunAsUsual) {
  Program program;
  cases().front().put(program.layoutPath());  // the pipe: a run used to wait on it for ever
  // Item 1 of order 1001 gets code 10, whose formula never ends.
  program.db.run(
      "INSERT INTO EXPRESOES (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (10, 99, 'laco', 2, "
      "'VALORTOTAL', '0; while true do ;')");
  auto child = startKestrum(program.folder.path(), {"<OS>1001</OS>"});
  ASSERT_TRUE(child->waitUntilBusy(std::chrono::milliseconds(1500), std::chrono::seconds(60)));
  child->sendSignal(SIGTERM);
  const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  const ProcessResult r = outputOf(program.folder.path(), *status);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("User break"), std::string::npos) << r.err;
  EXPECT_EQ(
      program.value("select count(*) from os where valortotal is not null or valorservicos is not null"),
      "0");
  EXPECT_TRUE(filesIn(program.folder.path() + "regrasNF/LogNF").empty());
}
