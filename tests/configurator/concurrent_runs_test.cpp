// Several kestrum runs at once on one embedded database and one program folder, as a host whose
// users save orders at the same moment starts them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;

namespace {

constexpr int kRuns = 8;

// Order 1001 again as order 2000 + n (key n + 10): the same items, so the same values once run.
std::string copyOfOrder1001(int n) {
  const std::string key = std::to_string(n + 10);
  return "insert into os (codos, os, tipo, codcli, codloja, dataemissao, revcons, ignoracalcdim, valorfrete, "
         "observacao) select " +
         key + ", " + std::to_string(2000 + n) +
         ", tipo, codcli, codloja, dataemissao, revcons, ignoracalcdim, valorfrete, observacao "
         "from os where codos = 1;\n"
         "insert into ositenspro (codos, numitem, codpro, quantidade, preco, valordesconto, valortotal, "
         "codcalc) "
         "select " +
         key +
         ", numitem, codpro, quantidade, preco, valordesconto, valortotal, codcalc "
         "from ositenspro where codos = 1;\n"
         "insert into ositensser (codos, numitem, codservico, descricao, quantidade, preco, valortotal, "
         "codcalc, aliqiss) select " +
         key +
         ", numitem, codservico, descricao, quantidade, preco, valortotal, codcalc, aliqiss "
         "from ositensser where codos = 1;\n";
}

// Runs orders 1001 and 2001..2007 at once from one program folder, each under `environment` (values
// for env before the program), and checks that every run wrote its order.
void expectEightRunsEachWriteTheirOrder(const std::vector<std::string>& environment) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  std::vector<std::string> orders{"1001"};
  for (int n = 1; n < kRuns; ++n) {
    db.run(copyOfOrder1001(n));
    orders.push_back(std::to_string(2000 + n));
  }
  TempFolder folder;
  writeSettings(folder.path(), db.path());

  // All from the one program folder; each keeps its own output (the wrapper sends it to files named
  // after the order).
  std::vector<std::unique_ptr<ChildProcess>> runs;
  for (const std::string& order : orders) {
    std::vector<std::string> wrapper{"/usr/bin/env"};
    wrapper.insert(wrapper.end(), environment.begin(), environment.end());
    wrapper.insert(wrapper.end(),
                   {"/bin/sh", "-c", "exec \"$@\" >\"$0.out\" 2>\"$0.err\"", folder.path() + order});
    runs.push_back(startKestrum(folder.path(), {"<OS>" + order + "</OS>"}, wrapper));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(orders[i]);
    EXPECT_EQ(runs[i]->waitFor(std::chrono::minutes(5)).value_or(-1), 0)
        << readFile(folder.path() + orders[i] + ".err");
    EXPECT_EQ(readFile(folder.path() + orders[i] + ".err"), "");
  }

  // Every order has the values a run of order 1001 alone gives it.
  auto connection = db.connect();
  auto valuesOf = [&](const std::string& order) {
    auto query = connection->openQuery(
        "select valorprodutos, valorservicos, valoricms, valoripi, valoricmsst, valortotal, "
        "(select list(codcalc || '/' || valoricms, ' ') from ositenspro i where i.codos = os.codos) "
        "from os where os = " +
        order);
    std::string row;
    for (int f = 0; f < 7; ++f) row += query->field(f).asString() + "|";
    return row;
  };
  const std::string alone = valuesOf("1001");
  EXPECT_NE(alone.find("7275,9655|329,8|"), std::string::npos) << alone;
  for (const std::string& order : orders) EXPECT_EQ(valuesOf(order), alone) << order;

  // A product and a services run log for each, none replacing another, all finished.
  const std::vector<std::string> logs = filesIn(folder.path() + "regrasNF/LogNF");
  EXPECT_EQ(logs.size(), 2u * kRuns);
  for (const std::string& log : logs) EXPECT_EQ(log.find(".inacabado"), std::string::npos) << log;
}

}  // namespace

TEST(ConcurrentRuns, EightRunsOnOneEmbeddedDatabaseEachWriteTheirOrder) {
  expectEightRunsEachWriteTheirOrder({});
}

// An administrator set the engine's mode in the system's settings; kestrum's own mode still holds
// for its processes. The runs have a lock folder of their own.
TEST(ConcurrentRuns, TheSharedModeHoldsWhereTheSystemSettingsSetAnother) {
  TempFolder root, lock;
  writeEngineFolder(root.path(),
                    "ServerMode = Super\n" + readFile(installedEngineFolder() + "/firebird.conf"));
  expectEightRunsEachWriteTheirOrder({"FIREBIRD=" + root.path(), "FIREBIRD_LOCK=" + lock.path()});
}
