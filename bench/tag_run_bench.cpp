// The batch run of one large order against the bare database work it must do.
//
// An order of 1,000 product items is calculated with a rule set of 20 decisions, 10 item expressions
// per calculation code and 5 totalizers, on an embedded Firebird database, and written back: the tag
// run end to end and its parts (open, calculate, update). The anchor (the floor) is the same final
// update statements, taken from the run's own log, executed directly on the same database in one
// transaction. Runs alternate so that both meet the database in the same state; the best of each is
// reported, with the engine's kept outcomes switched off ("no cache") and on ("cache").
//
// A kestrum process running the same order, start-up included, is shown last for comparison.
//
//   tag_run_bench [rounds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "configurator/rules/tag_run.h"
#include "tests/configurator/rule_fixture.h"
#include "tests/configurator/test_support.h"
#include "tests/testlib/test_database.h"

using namespace configurator;
using namespace kestrum_test;

namespace {

constexpr int kItems = 1000;
constexpr int kOrder = 5000;

// 20 decisions by CFOP, state and kind of customer. The order is an internal sale, so the 17
// interstate decisions are tried and fail for nearly every item before one of the last two holds.
std::vector<Decision> decisions() {
  std::vector<Decision> d;
  d.push_back({50, "Produto isento", "I.isisentoicms = 1"});
  for (int n = 0; n < 17; ++n) {
    const int product = 1 + n % 7;
    const int cfop = n % 2 == 0 ? 6102 : 6403;
    d.push_back({n % 2 == 0 ? 30 : 40,
                 "Interestadual " + std::to_string(cfop) + " produto " + std::to_string(product),
                 "(O.mesmauf = 0) and (I.cfop = " + std::to_string(cfop) +
                     ") and (I.codpro = " + std::to_string(product) + ") and (O.fisjur = 2)"});
  }
  d.push_back({20, "Venda interna com ST", "(I.cfop = 5403) and (O.mesmauf = 1)"});
  d.push_back({10, "Venda interna", "(I.cfop = 5102) and (O.mesmauf = 1)"});
  return d;
}

// 10 item expressions and 2 order expressions per calculation code.
std::vector<Expression> expressions() {
  std::vector<Expression> e;
  for (int code : {10, 20, 30, 40, 50}) {
    const std::string c = std::to_string(code);
    const bool st = code == 20 || code == 40;
    const bool exempt = code == 50;
    e.push_back({code, 2, "VALORTOTAL", "I.quantidade * I.preco - I.valordesconto", "Calc" + c});
    e.push_back({code, 2, "CODCALC", c, "Calc" + c});
    e.push_back({code, 2, "ALIQICMS", exempt ? "0" : "O.aliqicmsop", "Calc" + c});
    e.push_back({code, 2, "BASEICMS", exempt ? "0" : "I.valortotal", "Calc" + c});
    e.push_back({code, 2, "VALORICMS", "I.baseicms * I.aliqicms / 100", "Calc" + c});
    e.push_back({code, 2, "ALIQIPI", "I.ipiproduto", "Calc" + c});
    e.push_back({code, 2, "VALORIPI", "I.valortotal * I.aliqipi / 100", "Calc" + c});
    e.push_back({code, 2, "ALIQICMSST", st ? "O.aliqinterna" : "0", "Calc" + c});
    e.push_back({code, 2, "BASEICMSST", st ? "(I.valortotal + I.valoripi ) * (100 + I.mva ) / 100" : "0",
                 "Calc" + c});
    e.push_back(
        {code, 2, "VALORICMSST", st ? "I.baseicmsst * I.aliqicmsst / 100 - I.valoricms" : "0", "Calc" + c});
    e.push_back({code, 1, "CODCALC", c, "Calc" + c});
    e.push_back({code, 1, "VALORTOTAL",
                 "O.valorprodutos + O.valoricmsst + O.valoripi + O.valorfrete - O.valordesconto",
                 "Calc" + c});
  }
  return e;
}

std::vector<Totalizer> totalizers() {
  return {{"Produtos", "VALORPRODUTOS", "VALORTOTAL"},
          {"BaseICMS", "BASEICMS", "BASEICMS"},
          {"ICMS", "VALORICMS", "VALORICMS"},
          {"ICMSST", "VALORICMSST", "VALORICMSST", "", "", ""},
          {"IPI", "VALORIPI", "VALORIPI"}};
}

// The SQL texts of the demo rule set, which fit the host schema.
void storeBenchRules(const testlib::TestDatabase& db) {
  loadDemoRules(db);
  auto connection = db.connect();
  auto text = [&](const char* column) {
    auto q = connection->openQuery(std::string("select ") + column + " from NFREGRAS where CODREGRA = 1");
    return q->field(0).asString();
  };
  Rules rules;
  rules.mestre = text("SQLMESTRE");
  rules.itens = text("SQLITENS");
  rules.upMestre = text("SQLUPMESTRE");
  rules.upItem = text("SQLUPITENS");
  connection.reset();
  rules.decisoes = decisions();
  rules.expressoes = expressions();
  rules.totais = totalizers();
  storeRules(db, rules);
}

void insertOrder(const testlib::TestDatabase& db) {
  auto connection = db.connect();
  connection->startTransaction();
  connection->execute("INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA, REVCONS, VALORFRETE) VALUES (100, " +
                      std::to_string(kOrder) + ", 2, 1, 1, 1, 80)");
  static const char* prices[] = {"3500", "12.345", "1899.9", "42.5", "8.75", "89.9", "5"};
  for (int n = 1; n <= kItems; ++n) {
    const int product = 1 + n % 7;
    connection->execute(
        "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODPRO, QUANTIDADE, PRECO, VALORDESCONTO) VALUES (100, " +
        std::to_string(n) + ", " + std::to_string(product) + ", " + std::to_string(1 + n % 97) + ", " +
        prices[product - 1] + ", " + std::to_string(n % 11) + ")");
  }
  connection->commit();
}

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

double floorRun(platform::db::Connection& connection, const std::vector<std::string>& statements) {
  const auto start = Clock::now();
  connection.startTransaction();
  for (const std::string& s : statements) connection.execute(s);
  connection.commit();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Best {
  TagRunTimings run{1e9, 1e9, 1e9, 1e9};
  void keep(const TagRunTimings& t) {
    if (t.total < run.total) run = t;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  testlib::TestDatabase db;
  storeBenchRules(db);
  insertOrder(db);
  TempFolder folder;
  auto connection = db.connect();

  auto tagRun = [&](bool cache) {
    TagRunTimings t;
    TagRunOptions options;
    options.pasta = folder.path();
    options.engine.cache = cache;
    options.timings = &t;
    ProcessaDocumento(1, kOrder, *connection, nullptr, options);
    return t;
  };

  // A first run makes the statements of the floor and warms the database up.
  tagRun(true);
  const auto logs = filesIn(folder.path() + "regrasNF/LogNF");
  const std::vector<std::string> statements =
      statementsOf(readFile(folder.path() + "regrasNF/LogNF/" + logs.back()));
  if (statements.size() != kItems + 1) {
    std::fprintf(stderr, "expected %d statements, found %zu\n", kItems + 1, statements.size());
    return 1;
  }

  Best cached, uncached;
  double floor = 1e9;
  for (int r = 0; r < rounds; ++r) {
    floor = std::min(floor, floorRun(*connection, statements));
    uncached.keep(tagRun(false));
    floor = std::min(floor, floorRun(*connection, statements));
    cached.keep(tagRun(true));
  }

  std::printf("Tag run of one order: %d items, 20 decisions, 10 item expressions per code, 5 totalizers\n",
              kItems);
  std::printf("embedded Firebird, best of %d rounds (seconds)\n\n", rounds);
  std::printf("%-10s %9s %9s %9s %9s %12s %8s\n", "", "open", "calculate", "update", "total", "items/s",
              "x floor");
  for (const auto& [name, best] : {std::pair{"no cache", uncached.run}, std::pair{"cache", cached.run}})
    std::printf("%-10s %9.4f %9.4f %9.4f %9.4f %12.0f %8.2f\n", name, best.open, best.calculate, best.update,
                best.total, kItems / best.total, best.total / floor);
  std::printf("%-10s %9s %9s %9.4f %9.4f %12.0f %8.2f\n", "floor", "", "", floor, floor, kItems / floor, 1.0);

  // The same run as the host starts it: a kestrum process, which also starts the embedded engine
  // and connects. The database is let go first: one process at a time may open it.
  connection.reset();
  TempFolder programFolder;
  writeSettings(programFolder.path(), db.path());
  double process = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    const ProcessResult result =
        runKestrum(programFolder.path(), {"<OS>" + std::to_string(kOrder) + "</OS>"});
    process = std::min(process, std::chrono::duration<double>(Clock::now() - start).count());
    if (result.exitCode != 0) {
      std::fprintf(stderr, "kestrum failed: %s\n", result.err.c_str());
      return 1;
    }
  }
  std::printf("%-10s %9s %9s %9s %9.4f %12.0f %8.2f  (kestrum process, start-up included)\n", "process", "",
              "", "", process, kItems / process, process / floor);
  return 0;
}
