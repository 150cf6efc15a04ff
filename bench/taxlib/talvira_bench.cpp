// CalculaICMSSUBST, called by a host 10,000 times in a row, against its floor: the same queries
// run directly on the same connection, prepared, reading the same columns. Fixture: 10,000
// products (a quarter per branch), 27 states, every product's substitution rate in every state.
//
//   build/bench/taxlib/talvira_bench [rounds]   (default 3)
//
// Prints calls per second of both and the ratio library / floor (goal: at most 1.3), once with
// every statement in a transaction of its own (a host that starts none: each statement starts and
// ends one) and once inside one transaction of the host.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "taxlib/talvira.h"
#include "tests/taxlib/counting_connection.h"
#include "tests/testlib/test_database.h"

namespace {

constexpr int kProducts = 10000;
// Calls take product 1000 + i % kProducts, so with both constants at 10,000 each product is called
// exactly once per pass.
constexpr int kCalls = 10000;
// The position of a state in this array sets its rates and the number of its client in
// BuildFixture.
const char* const kStates[27] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                 "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                 "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

struct Call {
  int codPro, codLoja, codCli, tipoMovimento;
  double valor, valorAdicional, percIncluso;
};

// UFPROD is emptied before UF. State i gets ICMS 7 + i % 6, interstate ICMS 17 + i % 4 and
// ISOPPROPRIA i % 2, plus client 201 + i in that state; for i = 0 that is AC with 7, 17, 0 and
// client 201.
void BuildFixture(platform::db::Connection& db) {
  db.execute("DELETE FROM UFPROD");
  db.execute("DELETE FROM UF");
  // The host's index for the rate lookup by product.
  db.execute("CREATE INDEX UFPROD_CODPRO ON UFPROD (CODPRO)");
  for (int i = 0; i < 27; ++i) {
    db.execute("INSERT INTO UF (CODLOJA, UF, ICMS, ICMS_INT, ISOPPROPRIA) VALUES (1, '" +
               std::string(kStates[i]) + "', " + std::to_string(7 + i % 6) + ", " +
               std::to_string(17 + i % 4) + ", " + std::to_string(i % 2) + ")");
    db.execute("INSERT INTO CLIENTES (CODCLI, UF, FISJUR, ISORGPUBLICO) VALUES (" + std::to_string(201 + i) +
               ", '" + kStates[i] + "', 2, 0)");
  }
  // Store 201, the one every call uses, is in SP and not under the simple regime.
  db.execute("INSERT INTO LOJAS (CODLOJA, UF, ISSIMPLES) VALUES (201, 'SP', 0)");
  // Product 1000 + i takes kind i mod 4: kind 0 has ALIQ_SUBST 40, kind 1 is imported, kind 2 is a
  // petroleum product and kind 3 is surgical with CST '060'. Only kinds 1 to 3 get a UFPROD row in
  // each of the 27 states, at rate 20 + i mod 30.
  db.execute(R"SQL(
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
  DECLARE kind INTEGER;
  DECLARE st VARCHAR(2);
BEGIN
  WHILE (i < )SQL" +
             std::to_string(kProducts) + R"SQL() DO
  BEGIN
    kind = MOD(i, 4);
    INSERT INTO PRODUTOS (CODPRO, ISIMPORTADO, ALIQ_SUBST, TRIBUTAIPI, ISARTCIRURGICO, ISDERIVPETROLEO, CST)
      VALUES (1000 + :i, IIF(:kind = 1, 1, 0), IIF(:kind = 0, 40, 0), IIF(MOD(:i, 8) = 1, 1, 0),
              IIF(:kind = 3, 1, 0), IIF(:kind = 2, 1, 0), IIF(:kind = 3, '060', '000'));
    IF (kind > 0) THEN
      FOR SELECT UF FROM UF INTO :st DO
        INSERT INTO UFPROD (UF, CODPRO, ALIQSUBST) VALUES (:st, 1000 + :i, 20 + MOD(:i, 30));
    i = i + 1;
  END
END)SQL");
}

// Call i uses client 201 + (i * 7) % 27, movement type 0 on every fifth call and 1 otherwise,
// value 100 + i % 50, additional value i % 3 and an included percentage of 10 on every fourth
// call. For i = 5: product 1005, client 209, type 0, value 105, additional 2, percentage 0.
std::vector<Call> MakeCalls() {
  std::vector<Call> calls;
  for (int i = 0; i < kCalls; ++i) {
    calls.push_back({1000 + i % kProducts, 201, 201 + (i * 7) % 27, i % 5 == 0 ? 0 : 1, 100.0 + i % 50,
                     static_cast<double>(i % 3), i % 4 == 0 ? 10.0 : 0.0});
  }
  return calls;
}

talvira::CalculaICMSSUBSTFn LoadLibrary() {
  // RTLD_NOW resolves every symbol at load, so a missing one fails here and not mid-run; the
  // handle stays open, keeping the returned pointer valid.
  void* library = dlopen(TALVIRA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  auto* symbol = dlsym(library, "CalculaICMSSUBST");
  if (symbol == nullptr) throw std::runtime_error(dlerror());
  return reinterpret_cast<talvira::CalculaICMSSUBSTFn>(symbol);
}

// The results are summed so that main can print them as a checksum of the pass.
double RunLibrary(talvira::CalculaICMSSUBSTFn calcula, platform::db::Connection& db,
                  const std::vector<Call>& calls) {
  double sum = 0;
  for (const Call& c : calls)
    sum += calcula(db, c.codPro, c.codLoja, c.codCli, c.tipoMovimento, c.valor, c.valorAdicional,
                   c.percIncluso, 0);
  return sum;
}

// Only spaces are stripped, from both ends; an empty or all-space string gives an empty one. "060
// " becomes "060".
std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The database work of the calls without the library: the same statements with the same
// parameters, the same columns read, the rate lookup only where the calculation makes it.
double RunFloor(platform::db::Connection& db, const std::vector<Call>& calls) {
  using platform::db::Param;
  // Values read are added to the sum so that each column read is used.
  double sum = 0;
  for (const Call& c : calls) {
    bool importado, petroleo, cirurgico;
    std::string cst, ufLoja, ufCliente;
    {
      auto q = db.openQuery("Select * from produtos where codpro = ?", {Param{std::int64_t{c.codPro}}});
      importado = q->fieldByName("ISIMPORTADO").asInteger() > 0;
      sum += q->fieldByName("ALIQ_SUBST").asDouble() + q->fieldByName("TRIBUTAIPI").asDouble();
      cirurgico = q->fieldByName("ISARTCIRURGICO").asInteger() == 1;
      petroleo = q->fieldByName("ISDERIVPETROLEO").asInteger() == 1;
      cst = q->fieldByName("CST").asString();
    }
    {
      auto q = db.openQuery("Select * from lojas where codloja = ?", {Param{std::int64_t{c.codLoja}}});
      ufLoja = q->fieldByName("UF").asString();
    }
    {
      auto q = db.openQuery("Select * from Clientes where codcli = ?", {Param{std::int64_t{c.codCli}}});
      ufCliente = q->fieldByName("UF").asString();
      sum += q->fieldByName("FisJur").asInteger() + q->fieldByName("isorgpublico").asInteger();
    }
    {
      // Counts 1 only when the store row exists with ISSIMPLES 1; no row adds 0.
      auto q = db.openQuery("SELECT ISSIMPLES FROM LOJAS WHERE (CODLOJA = ?) and (COALESCE(ISSIMPLES,0) = 1)",
                            {Param{std::int64_t{c.codLoja}}});
      sum += q->eof() ? 0 : 1;
    }
    std::string uf;
    bool opPropria;
    {
      // The client's state is bound as read, against upper(uf) in the table.
      auto q = db.openQuery("select * from uf where (upper(uf) = ?)", {Param{ufCliente}});
      uf = q->fieldByName("uf").asString();
      sum += q->fieldByName("icms").asDouble() + q->fieldByName("icms_int").asDouble();
      opPropria = q->fieldByName("ISOPPROPRIA").asInteger() == 1;
    }
    const bool mesmaUf = ufLoja == ufCliente;
    const bool revenda = c.tipoMovimento == 1;
    // Imported and petroleum products always look up a rate; a surgical product with CST 060 does
    // so only in a resale within the store's state, or outside it when the client's state has
    // ISOPPROPRIA set. Kind 0 products never do.
    const bool lookup =
        importado || petroleo ||
        (cirurgico && Trimmed(cst) == "060" && ((mesmaUf && revenda) || (!mesmaUf && opPropria)));
    if (lookup) {
      auto q = db.openQuery("select * from UFPROD where (upper(uf) = ?) AND (CODPRO = ?) ",
                            {Param{Trimmed(uf)}, Param{std::int64_t{c.codPro}}});
      sum += q->fieldByName("ALIQSUBST").asDouble();
    }
  }
  return sum;
}

template <typename F>
double Seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Library and floor alternate within each round so both meet the database in the same state; the
// median is element size / 2 of the sorted times, the middle of 3, the upper middle for an even
// count.
void Measure(const char* mode, talvira::CalculaICMSSUBSTFn calcula, platform::db::Connection& db,
             const std::vector<Call>& calls, int rounds) {
  std::vector<double> library, floor;
  for (int r = 0; r < rounds; ++r) {
    library.push_back(Seconds([&] { RunLibrary(calcula, db, calls); }));
    floor.push_back(Seconds([&] { RunFloor(db, calls); }));
  }
  std::sort(library.begin(), library.end());
  std::sort(floor.begin(), floor.end());
  const double lib = library[library.size() / 2];
  const double flo = floor[floor.size() / 2];
  std::printf("%s: median of %d rounds of %zu calls\n", mode, rounds, calls.size());
  std::printf("  library: %.3f s, %.0f calls/s\n", lib, calls.size() / lib);
  std::printf("  floor:   %.3f s, %.0f calls/s\n", flo, calls.size() / flo);
  std::printf("  ratio library / floor: %.3f (goal <= 1.3)\n", lib / flo);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // At least one round, so Measure always has a time to take the median of.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  testlib::TestDatabase database;
  auto db = database.connect();
  std::printf("building the fixture...\n");
  std::fflush(stdout);
  BuildFixture(*db);
  const std::vector<Call> calls = MakeCalls();
  const talvira::CalculaICMSSUBSTFn calcula = LoadLibrary();

  // Both sides must run the same queries; this pass also prepares every statement.
  taxlib_test::CountingConnection counting(*db);
  // The counting wrapper records how many queries each side opens on the same connection.
  const double checksum = RunLibrary(calcula, counting, calls);
  const int libraryQueries = counting.queriesOpened();
  counting.reset();
  RunFloor(counting, calls);
  const int floorQueries = counting.queriesOpened();
  std::printf("queries per %d calls: library %d, floor %d; sum of amounts %.6f\n", kCalls, libraryQueries,
              floorQueries, checksum);
  // Unequal query counts stop the run before any timing, since the ratio would then compare
  // different work.
  if (libraryQueries != floorQueries) {
    std::printf("the floor does not run the library's queries\n");
    return 1;
  }

  // No transaction is started first, so each statement runs in one of its own.
  Measure("each statement in a transaction of its own (no host transaction)", calcula, *db, calls, rounds);
  // Everything in the second measurement runs in this one transaction, which is rolled back
  // afterwards instead of committed.
  db->startTransaction();
  Measure("inside one transaction of the host", calcula, *db, calls, rounds);
  db->rollback();
  return 0;
}
