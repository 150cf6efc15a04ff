// Update texts run through prepared statements change nothing that can be seen: the demo orders and
// randomized orders, with a mix of update texts, leave the same database content and the same run
// logs (and fail alike) with prepared updates on and off.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "configurator/rules/tag_run.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

// Item update texts of the product rules beside the demo's own.
const char* const kListedItemFields =
    "\r\n/*<LISTA>*/\r\n:VALORTOTAL\r\n:CODCALC\r\n:ALIQICMSST\r\n:ALIQICMS\r\n:BASEICMSST\r\n:BASEICMS\r\n"
    ":VALORICMSST\r\n:VALORICMS\r\n:ALIQIPI\r\n:VALORIPI\r\n:QUANTIDADE\r\n/*</LISTA>*/";
const std::vector<std::string> kItemTexts = {
    // Decimals into an integer column, strings into numeric ones.
    std::string(
        "update ositenspro set valortotal = :VALORTOTAL , codcalc = :VALORTOTAL ,\r\n"
        " aliqicms = ':ALIQICMS' , baseicms = ' :BASEICMS ' where codos = :CDOS and numitem = :NUMITEM") +
        kListedItemFields,
    // Values inside expressions stay in the text; a comparison the integer cannot hold is declined.
    std::string("UPDATE OSITENSPRO SET VALORTOTAL = :VALORTOTAL * 1, VALORICMS = -:VALORICMS,\r\n"
                " VALORIPI = coalesce(:VALORIPI, 0) WHERE CODOS = :CDOS AND NUMITEM = :NUMITEM "
                "AND NUMITEM <> :QUANTIDADE") +
        kListedItemFields,
    // A comment: the texts go as written.
    std::string(
        "update ositenspro set valortotal = :VALORTOTAL /* total */ where codos = :CDOS and numitem = "
        ":NUMITEM") +
        kListedItemFields,
    // From the third item on the value overflows the integer column: the run is refused there.
    "update ositenspro set codcalc = :NUMITEM000000000 , valortotal = 0.5 where codos = :CDOS and numitem = "
    ":NUMITEM",
};

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += p + "|";
  return out;
}

// Everything a run can change, row by row.
std::vector<std::string> content(platform::db::Connection& connection) {
  std::vector<std::string> rows;
  for (const char* table :
       {"OS order by codos", "OSITENSPRO order by codos, numitem", "OSITENSSER order by codos, numitem",
        "EXPEDICAO order by codexp", "EXPITENS order by codexp, numitem"}) {
    for (auto q = connection.openQuery(std::string("select * from ") + table); !q->eof(); q->next()) {
      std::vector<std::string> fields{table};
      for (int f = 0; f < q->fieldCount(); ++f)
        fields.push_back(q->field(f).isNull() ? "<null>" : q->field(f).asString());
      rows.push_back(join(fields));
    }
  }
  return rows;
}

// The run logs of a folder without their time stamps, sorted (their names hold the time).
std::vector<std::string> logs(const std::string& folder) {
  const std::regex stamp(R"((^|\r\n)\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d-)");
  std::vector<std::string> out;
  for (const std::string& file : filesIn(folder + "regrasNF/LogNF"))
    out.push_back(std::regex_replace(readFile(folder + "regrasNF/LogNF/" + file), stamp, "$1"));
  std::sort(out.begin(), out.end());
  return out;
}

// One database and program folder for each way of running the updates.
struct Side {
  explicit Side(bool prepared) : prepared(prepared) {
    loadDemoRules(db);
    // Held open for the whole test, so that the engine keeps the database open between runs.
    connection = db.connect();
  }
  bool prepared;
  testlib::TestDatabase db;
  std::unique_ptr<platform::db::Connection> connection;
  TempFolder folder;
  UpdateCounters counters;

  // Runs a document; returns how it ended ("" when it succeeded).
  std::string run(int kind, int number) {
    TagRunTimings timings;
    TagRunOptions options;
    options.pasta = folder.path();
    options.preparedUpdates = prepared;
    options.timings = &timings;
    std::string outcome;
    try {
      ProcessaDocumento(kind, number, *connection, nullptr, options);
    } catch (const StatementRejected& e) {
      outcome = "rejected: " + e.statement() + " / " + e.serverMessage();
    } catch (const std::exception& e) {
      outcome = std::string("failed: ") + e.what();
    }
    counters.prepared += timings.statements.prepared;
    counters.literal += timings.statements.literal;
    return outcome;
  }
};

// Adds a random order: random customer, store and kind of sale, items with random quantities,
// prices and discounts (some null), and sometimes service items.
void addRandomOrder(std::mt19937& random, int codos, const std::vector<testlib::TestDatabase*>& dbs) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  auto decimal = [&](int whole, int places) {
    std::string text = std::to_string(pick(0, whole));
    if (places > 0) {
      text += '.';
      for (int n = 0; n < places; ++n) text += static_cast<char>('0' + pick(0, 9));
    }
    return text;
  };
  std::string sql =
      "INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA, REVCONS, VALORFRETE, OBSERVACAO) VALUES (" +
      std::to_string(codos) + ", " + std::to_string(5000 + codos) + ", 2, " + std::to_string(pick(1, 5)) +
      ", " + std::to_string(pick(1, 2)) + ", " + std::to_string(pick(1, 2)) + ", " +
      (pick(0, 3) == 0 ? "NULL" : decimal(300, pick(0, 4))) + ", " +
      quoted("Pedido d'\xC1vila n\xBA " + std::to_string(codos)) + ");\n";
  const int items = pick(1, 30);
  for (int n = 1; n <= items; ++n)
    sql += "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODPRO, QUANTIDADE, PRECO, VALORDESCONTO) VALUES (" +
           std::to_string(codos) + ", " + std::to_string(n) + ", " + std::to_string(pick(1, 7)) + ", " +
           decimal(40, pick(0, 4)) + ", " + decimal(5000, pick(0, 4)) + ", " +
           (pick(0, 4) == 0 ? "NULL" : decimal(20, pick(0, 4))) + ");\n";
  if (pick(0, 2) == 0)
    for (int n = 1; n <= pick(1, 4); ++n)
      sql +=
          "INSERT INTO OSITENSSER (CODOS, NUMITEM, CODSERVICO, DESCRICAO, QUANTIDADE, PRECO, ALIQISS) VALUES "
          "(" +
          std::to_string(codos) + ", " + std::to_string(n) + ", 501, 'Servi\xE7o', " +
          decimal(5, pick(0, 2)) + ", " + decimal(900, pick(0, 4)) + ", " + decimal(5, pick(0, 2)) + ");\n";
  for (auto* db : dbs) db->run(sql);
}

void useItemText(const std::string& text, const std::vector<testlib::TestDatabase*>& dbs) {
  for (auto* db : dbs) db->run("update nfregras set sqlupitens = " + quoted(text) + " where codregra = 1");
}

}  // namespace

TEST(PreparedUpdates, DemoAndRandomOrdersLeaveTheSameDatabaseAndRunLogs) {
  Side literal(false), prepared(true);
  const std::vector<testlib::TestDatabase*> dbs{&literal.db, &prepared.db};
  int rejected = 0;
  auto compare = [&](int kind, int number) {
    SCOPED_TRACE((kind == 1 ? "order " : "expedition ") + std::to_string(number));
    const std::string outcome = literal.run(kind, number);
    EXPECT_EQ(outcome, prepared.run(kind, number));
    if (outcome.rfind("rejected", 0) == 0) ++rejected;
  };

  for (int os : {1001, 1002, 1003, 1004}) compare(1, os);
  compare(2, 7);

  const std::string demoText =
      literal.connection->openQuery("select sqlupitens from nfregras where codregra = 1")
          ->field(0)
          .asString();
  std::mt19937 random(20240315);
  for (int order = 1; order <= 15; ++order) {
    useItemText(order % 5 == 0 ? demoText : kItemTexts[order % 5 - 1], dbs);
    addRandomOrder(random, 100 + order, dbs);
    compare(1, 5100 + order);
  }

  EXPECT_EQ(content(*literal.connection), content(*prepared.connection));
  EXPECT_EQ(logs(literal.folder.path()), logs(prepared.folder.path()));
  // Refused statements, and both ways, were taken.
  EXPECT_GT(rejected, 0);
  EXPECT_EQ(literal.counters.prepared, 0u);
  EXPECT_GT(prepared.counters.prepared, 100u);
  EXPECT_GT(prepared.counters.literal, 100u);
}
