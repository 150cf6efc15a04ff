// Several kestrum runs at once on one embedded database and one program folder, as a host whose
// users save orders at the same moment starts them.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

// Orders 1001 and 2001..2007.
std::vector<std::string> eightOrders(const testlib::TestDatabase& db) {
  std::vector<std::string> orders{"1001"};
  for (int n = 1; n < kRuns; ++n) {
    db.run(copyOfOrder1001(n));
    orders.push_back(std::to_string(2000 + n));
  }
  return orders;
}

// Each order's run, all from the one program folder, each under `environment` (values for env
// before the program); each keeps its own output (the wrapper sends it to files named after the
// order).
std::vector<std::unique_ptr<ChildProcess>> startRuns(const std::string& folder,
                                                     const std::vector<std::string>& orders,
                                                     const std::vector<std::string>& environment) {
  std::vector<std::unique_ptr<ChildProcess>> runs;
  for (const std::string& order : orders) {
    std::vector<std::string> wrapper{"/usr/bin/env"};
    wrapper.insert(wrapper.end(), environment.begin(), environment.end());
    wrapper.insert(wrapper.end(), {"/bin/sh", "-c", "exec \"$@\" >\"$0.out\" 2>\"$0.err\"", folder + order});
    runs.push_back(startKestrum(folder, {"<OS>" + order + "</OS>"}, wrapper));
  }
  return runs;
}

// Runs orders 1001 and 2001..2007 at once from one program folder, each under `environment`, and
// checks that every run wrote its order.
void expectEightRunsEachWriteTheirOrder(const std::vector<std::string>& environment) {
  testlib::TestDatabase db;
  loadDemoRules(db);
  const std::vector<std::string> orders = eightOrders(db);
  TempFolder folder;
  writeSettings(folder.path(), db.path());
  std::vector<std::unique_ptr<ChildProcess>> runs = startRuns(folder.path(), orders, environment);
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

// Eight runs at once on one database and one lock folder: the first held in a rule that never ends,
// the seven others at a library call that waits until the test lets them go. The first is stopped
// while they wait; once they go, they finish as fast as when nobody was stopped, also while the
// stopped one is not reaped. A stopped run lets the database's locks go before it ends: the
// engine would otherwise make the others wait for a process it no longer hears from (and for ever
// for one that is still there as a zombie).
TEST(ConcurrentRuns, AStoppedRunHoldsNoneOfTheOthers) {
  struct Case {
    const char* what;
    bool stopped;
    bool reaped;
  };
  const Case cases[] = {{"nobody stopped", false, true},
                        {"the first stopped", true, true},
                        {"the first stopped, unreaped", true, false}};
  using Clock = std::chrono::steady_clock;
  Clock::duration unstopped{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testlib::TestDatabase db;
    loadDemoRules(db);
    const std::vector<std::string> orders = eightOrders(db);
    TempFolder folder;
    writeSettings(folder.path(), db.path());
    writeFile(folder.path() + "tarmelinconf.ini",
              readFile(folder.path() + "tarmelinconf.ini") +
                  "[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) + "\r\n");
    const std::string gate = folder.path() + "gate";
    std::filesystem::create_directory(gate);
    // A services expression: order 1001 loops, every other waits at the gate.
    db.run(
        "INSERT INTO EXPRESOESSERV (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (1, 99, 'portao', "
        "2, "
        "'VALORISS', " +
        quoted("I.VALORISS ; while O.OS = 1001 do ; result := result + 0 * Espera(" + quoted(gate) +
               ", O.OS ); end; function Espera(f: string; o: integer): integer; external 'testlib' name "
               "'wait_for_go'; function Resto: Currency; begin result := 0; ") +
        ");");
    std::vector<std::unique_ptr<ChildProcess>> runs =
        startRuns(folder.path(), orders, {ownLockFolder(folder.path())});
    ChildProcess& first = *runs.front();
    const auto allWaiting = [&] { return filesIn(gate).size() == orders.size() - 1; };
    for (const auto end = Clock::now() + std::chrono::minutes(2); !allWaiting() && Clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(allWaiting()) << "waiting: " << filesIn(gate).size();
    ASSERT_TRUE(first.waitUntilBusy(std::chrono::milliseconds(1500), std::chrono::minutes(2)));
    if (c.stopped) {
      first.sendSignal(SIGTERM);
      if (c.reaped)
        EXPECT_EQ(first.waitFor(std::chrono::seconds(30)), std::optional<int>(1));
      else
        ASSERT_TRUE(first.waitUntilEnded(std::chrono::seconds(30)));
    }
    const auto go = Clock::now();
    writeFile(gate + "/go", "");
    for (std::size_t i = 1; i < runs.size(); ++i) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(go + std::chrono::minutes(2) - Clock::now());
      EXPECT_EQ(runs[i]->waitFor(std::max(left, std::chrono::milliseconds(0))), std::optional<int>(0))
          << orders[i] << ": " << readFile(folder.path() + orders[i] + ".err");
    }
    const auto took = Clock::now() - go;
    // The engine waits 10 s for an owner that does not answer before it looks whether it is alive.
    if (c.stopped)
      EXPECT_LT(took, unstopped + std::chrono::seconds(5))
          << std::chrono::duration<double>(took).count() << " s against "
          << std::chrono::duration<double>(unstopped).count() << " s";
    else
      unstopped = took;
    first.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitFor(std::chrono::seconds(30)), std::optional<int>(1));
    // Any still running is killed before this process opens the file with its own engine.
    runs.clear();

    auto connection = db.connect();
    for (const std::string& order : orders) {
      auto query = connection->openQuery("select valorservicos from os where os = " + order);
      EXPECT_EQ(query->field(0).asString(), order == "1001" ? "" : "329,8") << order;
    }
  }
}
