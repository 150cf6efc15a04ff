// The data-aware grid with large datasets, on the offscreen platform.
//
// 1. A title click on a grid showing 100,000 rows (the sort toggle re-sorts the dataset, the grid is
//    told and paints its visible rows) against std::stable_sort of the same keys in the same run:
//    an integer column and a text column, best of several rounds.
// 2. A rule set of 2,000 decisions and 5,000 expressions loaded into the product editor window: the
//    load from the rule tables, then how long the grids take to show it (the models copy no rows, so
//    this should not grow with the rule set) and a tab switch with a paint.
//
//   grid_bench [rounds]

#include <QApplication>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "configurator/program/application.h"
#include "configurator/forms/product_editor.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/text_order.h"
#include "platform/ui/db_grid.h"
#include "support/grid_sort.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

using Clock = std::chrono::steady_clock;
using platform::dataset::ClientDataSet;
using platform::dataset::FieldKind;

namespace {

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sortBench(int rounds) {
  constexpr int kRows = 100000;
  std::mt19937 random(42);
  ClientDataSet ds("cdsBench");
  ds.addField({"Codigo", FieldKind::Integer});
  ds.addField({"Nome", FieldKind::String, 30});
  ds.createDataSet();
  std::vector<int> codes;
  std::vector<std::string> names;
  ds.disableControls();
  for (int i = 0; i < kRows; ++i) {
    const int code = static_cast<int>(random() % 1000000);
    std::string name = "Produto " + std::to_string(random() % 100000);
    ds.append();
    ds.field(0).setInteger(code);
    ds.field(1).setString(name);
    ds.post();
    codes.push_back(code);
    names.push_back(std::move(name));
  }
  ds.enableControls();
  platform::ui::DbGrid grid;
  grid.resize(900, 600);
  grid.setDataSet(&ds);
  grid.show();
  QApplication::processEvents();

  std::printf("Title-click sort of %d rows shown in the grid, against std::stable_sort of the same keys\n",
              kRows);
  std::printf("(text keys: std::string's order, and the platform's word order that the index uses)\n");
  std::printf("%-8s %14s %18s %8s\n", "column", "click (ms)", "stable_sort (ms)", "ratio");
  for (int column : {0, 1, 2}) {
    double bestClick = 1e300, bestSort = 1e300;
    for (int r = 0; r < rounds; ++r) {
      ds.clearIndexDefs();
      ds.setIndexName("");
      QApplication::processEvents();
      auto start = Clock::now();
      support::OrdenaColuna(grid.columns(), std::min(column, 1));
      grid.viewport()->repaint();
      bestClick = std::min(bestClick, since(start));

      if (column == 0) {
        std::vector<int> keys = codes;
        start = Clock::now();
        std::stable_sort(keys.begin(), keys.end());
        bestSort = std::min(bestSort, since(start));
      } else if (column == 1) {
        std::vector<std::string> keys = names;
        start = Clock::now();
        std::stable_sort(keys.begin(), keys.end());
        bestSort = std::min(bestSort, since(start));
      } else {
        std::vector<std::string> keys = names;
        start = Clock::now();
        std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
          return platform::dataset::compareText(a, b) < 0;
        });
        bestSort = std::min(bestSort, since(start));
      }
    }
    std::printf("%-8s %14.1f %18.1f %7.2fx\n",
                column == 0   ? "integer"
                : column == 1 ? "text"
                              : "text/wo",
                bestClick, bestSort, bestClick / bestSort);
  }
}

void ruleSetBench() {
  using namespace testlib;
  testlib::TestDatabase db;
  Rules rules;
  for (int i = 0; i < 2000; ++i)
    rules.decisoes.push_back(
        {i % 50, "Decis\xE3o " + std::to_string(i), "I.cfop = " + std::to_string(5000 + i)});
  for (int i = 0; i < 5000; ++i)
    rules.expressoes.push_back({i % 50, 2, "VALORICMS", "I.preco * " + std::to_string(i % 17), "Calc"});
  std::printf("\nStoring 2,000 decisions and 5,000 expressions in the rule tables...\n");
  storeRules(db, rules);
  auto connection = db.connect();
  TempFolder folder;
  configurator::EditorApplication app(*connection, nullptr, folder.path());
  auto& editor = app.frmKovrel();
  editor.show();
  QApplication::processEvents();
  auto* tabs = editor.findChild<QTabWidget*>("PageControl1");
  tabs->setCurrentIndex(2);
  QApplication::processEvents();

  auto start = Clock::now();
  editor.core().ObtemRegrasBanco();
  const double load = since(start);
  start = Clock::now();
  QApplication::processEvents();
  editor.repaint();
  const double show = since(start);
  start = Clock::now();
  tabs->setCurrentIndex(4);
  QApplication::processEvents();
  editor.repaint();
  const double tab = since(start);
  std::printf("%-44s %10.1f ms\n", "load from the rule tables (ObtemRegrasBanco)", load);
  std::printf("%-44s %10.1f ms\n", "grids shown after the load (events + paint)", show);
  std::printf("%-44s %10.1f ms\n", "switch to the expressions tab and paint", tab);
}

}  // namespace

int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QApplication application(argc, argv);
  sortBench(rounds);
  ruleSetBench();
  return 0;
}
