// Rule sets stored and loaded again and again, with edits between, on each kind of connection: a
// load gives back the rows in the order they were shown when they were stored, and a batch run then
// calculates in that order (the first decision that holds gives the code, a code's expressions run
// in turn, the last totalizer of a field stands).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "configurator/rules/rule_set.h"
#include "configurator/rules/storage_notices.h"
#include "configurator/rules/tag_run.h"
#include "platform/db/firebird/firebird_connection.h"
#include "platform/db/odbc/odbc_connection.h"
#include "support/grid_sort.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

namespace configurator {
namespace {

using namespace testlib;
using platform::dataset::ClientDataSet;

// An order of its own, with three items whose values the runs write.
const char* const kOrder =
    "INSERT INTO OS (CODOS, OS, CODCALC, VALORICMS) VALUES (900, 9001, 0, 0);\n"
    "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODCALC, VALORICMS) VALUES (900, 1, 0, 0);\n"
    "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODCALC, VALORICMS) VALUES (900, 2, 0, 0);\n"
    "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODCALC, VALORICMS) VALUES (900, 3, 0, 0);\n";

// The host tables the run needs, for a database that has none (SQLite).
const char* const kSqliteTables[] = {
    "CREATE TABLE OS (CODOS INTEGER, OS INTEGER, CODCALC INTEGER, VALORICMS NUMERIC(15,4))",
    "CREATE TABLE OSITENSPRO (CODOS INTEGER, NUMITEM INTEGER, CODCALC INTEGER, VALORICMS NUMERIC(15,4))",
    "CREATE TABLE OSITENSSER (CODOS INTEGER, NUMITEM INTEGER)",
    "CREATE TABLE NFREGRAS (CODREGRA INTEGER, DESCRICAO VARCHAR(60), SQLMESTRE TEXT, SQLITENS TEXT, "
    "SQLUPMESTRE TEXT, SQLUPITENS TEXT)",
    "CREATE TABLE GRUPOEXP (CODREGRA INTEGER, CODCALC INTEGER, DESCRICAO VARCHAR(250), DECISAO TEXT)",
    "CREATE TABLE NFTOTALIZA (COD INTEGER, NOME VARCHAR(60), CAMPOOS VARCHAR(60), CAMPOITEM1 VARCHAR(60), "
    "CAMPOITEM2 VARCHAR(60), CAMPOITEM3 VARCHAR(60), CAMPOITEM4 VARCHAR(60))",
    "CREATE TABLE EXPRESOES (CODCALC INTEGER, ORDEM INTEGER, NOME VARCHAR(60), OSITEN SMALLINT, CAMPO "
    "VARCHAR(60), FORMULA TEXT)",
};

// Runs the order as the batch does and returns what it wrote: per item its number and value, then
// the order's value.
Rows runOrder(platform::db::Connection& conn, const std::string& folder) {
  conn.execute("UPDATE OSITENSPRO SET CODCALC = 0, VALORICMS = 0 WHERE CODOS = 900");
  conn.execute("UPDATE OS SET VALORICMS = 0 WHERE CODOS = 900");
  TagRunOptions options;
  options.pasta = folder;
  ProcessaDocumento(1, 9001, conn, nullptr, options);
  Rows out = serverRows(conn,
                        "SELECT NUMITEM, CAST(VALORICMS AS INTEGER) FROM OSITENSPRO WHERE CODOS = 900 "
                        "ORDER BY NUMITEM");
  out.push_back(serverRows(conn, "SELECT CAST(VALORICMS AS INTEGER) FROM OS WHERE CODOS = 900").at(0));
  return out;
}

// The texts that open the order and write its values back.
void addOrderTexts(RuleSet& rules) {
  appendRows(
      rules.cdsSql(),
      {{"select CODOS, OS, CODCALC, VALORICMS from OS where OS = :cod",
        "select CODOS, NUMITEM, CODCALC, VALORICMS from OSITENSPRO where CODOS = :codOs order by NUMITEM",
        "update OSITENSPRO set CODCALC = :CODCALC , VALORICMS = :VALORICMS where CODOS = :CDOS and "
        "NUMITEM = :NUMITEM\r\n/*<LISTA>*/\r\n:CODCALC\r\n:VALORICMS\r\n/*</LISTA>*/",
        "update OS set VALORICMS = :VALORICMS where OS = "
        ":COD\r\n/*<LISTA>*/\r\n:VALORICMS\r\n/*</LISTA>*/"}});
  if (auto* exp = rules.cdsSQLEXP()) appendRows(*exp, {{"", "", "", ""}});
}

enum class Backend { Embedded, Server, Odbc };

// A host database reached the way the parameter says.
class StoredOrder : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    switch (GetParam()) {
      case Backend::Embedded:
        db.run(kOrder);
        conn = db.connect();
        break;
      case Backend::Server: {
        const std::optional<LoopbackServer> server = loopbackServer();
        if (!server) GTEST_SKIP() << "no Firebird server: run scripts/firebird-server start";
        ASSERT_FALSE(server->password.empty())
            << "a server listens, but not the one scripts/firebird-server starts";
        db.run(kOrder);
        ASSERT_TRUE(db.shareWithServer());
        conn = std::make_unique<platform::db::FirebirdConnection>(server->host + ":" + db.path(), "SYSDBA",
                                                                  server->password);
        break;
      }
      case Backend::Odbc:
        // The SQLite driver takes no braced values; a temporary path holds no separator.
        conn = std::make_unique<platform::db::OdbcConnection>("Driver=SQLite3;Database=" + folder.path() +
                                                              "host.db");
        for (const char* sql : kSqliteTables) conn->execute(sql);
        runScript(*conn, kOrder);
        break;
    }
  }

  Rows batchRun() { return runOrder(*conn, folder.path()); }

  testlib::TestDatabase db;
  TempFolder folder;
  std::unique_ptr<platform::db::Connection> conn;
};

// A text of `length` characters that starts with `text` and runs on in blanks and line breaks.
std::string padded(const std::string& text, std::size_t length) {
  std::string out = text;
  while (out.size() < length) out += out.size() % 61 == 0 ? "\r\n" : " ";
  return out;
}

// What the rules shown give the order: each item (numbers 1 to 3) takes the code of the first
// decision "I.NUMITEM >= m" that holds for it, then every item expression of that code runs in turn
// (each one "I.VALORICMS * 10 + d" from 0, so the value spells the digits in the order they ran),
// then the last totalizer into the order's VALORICMS sums its item field (VALORICMS or NUMITEM).
Rows expectedRun(RuleSet& rules) {
  const Rows decisions = rowsOf(rules.cdsDecisoes());
  const Rows expressions = rowsOf(rules.cdsFormItens());
  const Rows totals = rowsOf(rules.cdsTotais());
  Rows out;
  std::int64_t sums[2] = {0, 0};  // of VALORICMS and of NUMITEM
  for (int item = 1; item <= 3; ++item) {
    int code = 0;
    for (const auto& d : decisions)
      if (std::stoi(d[2].substr(std::string("I.NUMITEM >= ").size())) <= item) {
        code = std::stoi(d[3]);
        break;
      }
    std::int64_t value = 0;
    for (const auto& e : expressions)
      if (std::stoi(e[0]) == code && e[2] == "2")
        value = value * 10 + std::stoi(e[4].substr(std::string("I.VALORICMS * 10 + ").size(), 1));
    out.push_back({std::to_string(item), std::to_string(value)});
    sums[0] += value;
    sums[1] += item;
  }
  std::int64_t order = 0;
  for (const auto& t : totals)
    if (t[2] == "VALORICMS") order = t[3] == "VALORICMS" ? sums[0] : sums[1];
  out.push_back({std::to_string(order)});
  return out;
}

// Edits as a person makes them in the grids, chosen at random: rows inserted at the top, in the
// middle and at the end, deleted, texts made much longer or shorter, a title click.
class Editor {
 public:
  explicit Editor(RuleSet& rules) : rules_(rules) {
    for (ClientDataSet* ds : {&rules.cdsDecisoes(), &rules.cdsFormItens(), &rules.cdsTotais()}) {
      auto columns = std::make_unique<platform::ui::GridColumns>();
      columns->setDataSet(ds);
      columns_.push_back(std::move(columns));
    }
  }

  void edit(std::mt19937& random) {
    const int which = pick(random, 0, 2);
    ClientDataSet& ds = *columns_[static_cast<std::size_t>(which)]->dataSet();
    switch (pick(random, 0, 5)) {
      case 0: {  // at the top
        const int code = newCode(random, which);
        if (!ds.isEmpty()) ds.first();
        ds.insert();
        fill(random, which, ds, code);
        break;
      }
      case 1: {  // in the middle
        const int code = newCode(random, which);
        if (!ds.isEmpty()) ds.setRecNo(pick(random, 1, ds.recordCount()));
        ds.insert();
        fill(random, which, ds, code);
        break;
      }
      case 2: {  // after the last row
        const int code = newCode(random, which);
        ds.append();
        fill(random, which, ds, code);
        break;
      }
      case 3:
        if (ds.recordCount() > 1) {
          ds.setRecNo(pick(random, 1, ds.recordCount()));
          ds.remove();
        }
        break;
      case 4:  // a text of another length
        if (!ds.isEmpty()) {
          ds.setRecNo(pick(random, 1, ds.recordCount()));
          ds.edit();
          const char* field = which == 0 ? "Regras" : which == 1 ? "Formula" : "Nome";
          const std::string text = ds.fieldByName(field).asString();
          const std::size_t core = which == 2 ? 1 : text.find(' ', text.find_last_of("=+") + 2);
          ds.fieldByName(field).setString(padded(text.substr(0, core), length(random, which)));
          ds.post();
        }
        break;
      case 5:  // a title click
        support::OrdenaColuna(*columns_[static_cast<std::size_t>(which)],
                              pick(random, 0, ds.fieldCount() - 1));
        break;
    }
  }

 private:
  static int pick(std::mt19937& random, int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  }
  static std::size_t length(std::mt19937& random, int which) {
    // Mostly short, as most rules are, some very long.
    static const std::size_t decisions[] = {14, 14, 14, 20, 40, 40, 900, 4000, 12000, 30000};
    static const std::size_t formulas[] = {21, 21, 21, 30, 40, 60, 700, 2500, 5000};
    if (which == 0) return decisions[pick(random, 0, 9)];
    if (which == 1) return formulas[pick(random, 0, 8)];
    return static_cast<std::size_t>(pick(random, 1, 20));
  }

  // The code of a new row; a code holds at most eight expressions, so that the value of its items
  // stays within the column (the others go to a code no decision gives).
  int newCode(std::mt19937& random, int which) {
    const int code = 10 * pick(random, 1, 3);
    if (which != 1) return code;
    int count = 0;
    for (const auto& row : rowsOf(rules_.cdsFormItens())) count += std::stoi(row[0]) == code;
    return count < 8 ? code : 40;
  }

  void fill(std::mt19937& random, int which, ClientDataSet& ds, int code) {
    if (which == 0) {
      ds.fieldByName("CodDecisao").setInteger(code);
      ds.fieldByName("Descricao").setString(padded("D" + std::to_string(serial_++), pick(random, 1, 250)));
      ds.fieldByName("Regras").setString(
          padded("I.NUMITEM >= " + std::to_string(pick(random, 1, 4)), length(random, 0)));
      ds.fieldByName("CodCalc").setInteger(code);
    } else if (which == 1) {
      ds.fieldByName("CodCalc").setInteger(code);
      ds.fieldByName("Nome").setString("E" + std::to_string(serial_++));
      ds.fieldByName("Os_item").setInteger(2);
      ds.fieldByName("Campo").setString("VALORICMS");
      ds.fieldByName("Formula").setString(
          padded("I.VALORICMS * 10 + " + std::to_string(pick(random, 1, 9)), length(random, 1)));
      ds.fieldByName("Ordem").setInteger(pick(random, 0, 99));
    } else {
      ds.fieldByName("CodCalc").setInteger(serial_++);
      ds.fieldByName("Nome").setString(padded("T", length(random, 2)));
      ds.fieldByName("CampoOs").setString("VALORICMS");
      ds.fieldByName("CampoItem1").setString(pick(random, 0, 1) ? "VALORICMS" : "NUMITEM");
    }
    ds.post();
  }

  RuleSet& rules_;
  std::vector<std::unique_ptr<platform::ui::GridColumns>> columns_;
  int serial_ = 1;
};

TEST_P(StoredOrder, EveryLoadShowsTheOrderOfTheStoreAndTheBatchRunsInIt) {
  RuleSet rules(RuleKind::Product, *conn, folder.path());
  addOrderTexts(rules);
  // Many short rows, as a real rule set has, of a code no decision gives.
  for (int i = 0; i < 60; ++i)
    appendRows(rules.cdsFormItens(),
               {{"40", "Outras", "2", "CAMPO" + std::to_string(i % 9), "0", std::to_string(i)}});
  Editor editor(rules);
  std::mt19937 random(29);
  for (int i = 0; i < 150; ++i) editor.edit(random);

  const int cycles = GetParam() == Backend::Embedded ? 40 : 20;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    for (int i = 0, edits = cycle % 5; i < edits; ++i) editor.edit(random);
    const Rows decisions = rowsOf(rules.cdsDecisoes());
    const Rows totals = rowsOf(rules.cdsTotais());
    const Rows expressions = rowsOf(rules.cdsFormItens());
    const Rows expected = expectedRun(rules);
    rules.GravaRegrasBanco();

    // The window that stored them (a title-click sort still on) and a fresh rule set, as a batch
    // run has it, both show what was shown at the store.
    rules.ObtemRegrasBanco();
    ASSERT_EQ(rowsOf(rules.cdsDecisoes()), decisions);
    ASSERT_EQ(rowsOf(rules.cdsTotais()), totals);
    ASSERT_EQ(rowsOf(rules.cdsFormItens()), expressions);
    RuleSet fresh(RuleKind::Product, *conn, folder.path());
    fresh.ObtemRegrasBanco();
    ASSERT_EQ(rowsOf(fresh.cdsDecisoes()), decisions);
    ASSERT_EQ(rowsOf(fresh.cdsTotais()), totals);
    ASSERT_EQ(rowsOf(fresh.cdsFormItens()), expressions);
    ASSERT_EQ(rowsOf(fresh.cdsSimuFormItens()), expressions);
    ASSERT_EQ(batchRun(), expected);
  }

  // Loading and storing with no edit between changes neither the tables nor what a run writes.
  auto tables = [&] {
    Rows all;
    for (const char* table : {"NFREGRAS", "GRUPOEXP", "NFTOTALIZA", "EXPRESOES"})
      for (auto& row : serverRows(*conn, std::string("select * from ") + table)) all.push_back(row);
    return all;
  };
  const Rows before = tables();
  const Rows written = batchRun();
  for (int cycle = 0; cycle < 5; ++cycle) {
    rules.ObtemRegrasBanco();
    rules.GravaRegrasBanco();
    ASSERT_EQ(tables(), before) << "cycle " << cycle;
  }
  EXPECT_EQ(batchRun(), written);
}

INSTANTIATE_TEST_SUITE_P(Connections, StoredOrder,
                         ::testing::Values(Backend::Embedded, Backend::Server, Backend::Odbc),
                         [](const auto& info) {
                           switch (info.param) {
                             case Backend::Embedded:
                               return "Embedded";
                             case Backend::Server:
                               return "Server";
                             default:
                               return "Odbc";
                           }
                         });

// A host on SQLite through ODBC whose rule tables are made otherwise than the ones the server keeps
// in the order written: a table kept in the order of its key, a column that changes what it is
// given, a view whose order its triggers choose.
class SqliteHost : public ::testing::Test {
 protected:
  // The host tables, with the statements of `replaced` in place of the table they name.
  void make(const std::map<std::string, std::vector<std::string>>& replaced) {
    conn = std::make_unique<platform::db::OdbcConnection>("Driver=SQLite3;Database=" + folder.path() +
                                                          "host.db");
    for (const std::string sql : kSqliteTables) {
      const std::string name = sql.substr(13, sql.find(' ', 13) - 13);  // after "CREATE TABLE "
      auto found = replaced.find(name);
      if (found == replaced.end()) {
        conn->execute(sql);
        continue;
      }
      for (const std::string& statement : found->second) conn->execute(statement);
    }
    runScript(*conn, kOrder);
  }

  // A view GRUPOEXP that gives its rows in the order of a key that its insert trigger computes from
  // the number of rows inserted so far (1 for the first one).
  void makeDecisionsOrderedBy(const std::string& key) {
    make({{"GRUPOEXP",
           {"CREATE TABLE GRUPOEXP_ROWS (CODREGRA INTEGER, CODCALC INTEGER, DESCRICAO VARCHAR(250), DECISAO "
            "TEXT, K INTEGER)",
            "CREATE TABLE INSERTED (N INTEGER)", "INSERT INTO INSERTED VALUES (0)",
            "CREATE VIEW GRUPOEXP AS SELECT CODREGRA, CODCALC, DESCRICAO, DECISAO FROM GRUPOEXP_ROWS ORDER "
            "BY K",
            "CREATE TRIGGER GRUPOEXP_INSERT INSTEAD OF INSERT ON GRUPOEXP BEGIN UPDATE INSERTED SET N = N + "
            "1; "
            "INSERT INTO GRUPOEXP_ROWS SELECT NEW.CODREGRA, NEW.CODCALC, NEW.DESCRICAO, NEW.DECISAO, " +
                key + " FROM INSERTED; END",
            "CREATE TRIGGER GRUPOEXP_DELETE INSTEAD OF DELETE ON GRUPOEXP BEGIN DELETE FROM GRUPOEXP_ROWS; "
            "END"}}});
  }

  // A rule set for the order: decisions "I.NUMITEM >= m" with their codes, in this order, and for each
  // code an item expression.
  void fill(RuleSet& rules, const std::vector<std::pair<int, int>>& codeAndLeast) {
    addOrderTexts(rules);
    for (const auto& [code, least] : codeAndLeast) {
      appendRows(rules.cdsDecisoes(), {{std::to_string(code), "D" + std::to_string(code),
                                        "I.NUMITEM >= " + std::to_string(least), std::to_string(code)}});
      appendRows(rules.cdsFormItens(), {{std::to_string(code), std::to_string(code), "2", "VALORICMS",
                                         "I.VALORICMS * 10 + " + std::to_string(code / 10), "0"}});
    }
    appendRows(rules.cdsTotais(), {{"1", "T", "VALORICMS", "VALORICMS", "", "", ""}});
  }

  Rows decisionsStored() { return serverRows(*conn, "select CODCALC, DESCRICAO from GRUPOEXP"); }

  TempFolder folder;
  std::unique_ptr<platform::db::Connection> conn;
};

// A table kept in the order of its key gives back its rows in that order however they are written:
// the rules are stored all the same, and the next load, and the batch run, use the reverse of that
// order, which the store tells line by line.
TEST_F(SqliteHost, AServerOrderOfItsOwnIsStoredAndTold) {
  make({{"GRUPOEXP",
         {"CREATE TABLE GRUPOEXP (CODREGRA INTEGER, CODCALC INTEGER, DESCRICAO VARCHAR(250), DECISAO TEXT, "
          "PRIMARY KEY (CODCALC)) WITHOUT ROWID"}}});
  RuleSet rules(RuleKind::Product, *conn, folder.path());
  fill(rules, {{30, 3}, {10, 1}, {20, 2}});
  rules.GravaRegrasBanco();
  ASSERT_EQ(rules.serverOrders().size(), 1u);
  EXPECT_EQ(rules.serverOrders()[0].table, "GRUPOEXP");
  EXPECT_EQ(rules.serverOrders()[0].lines, (std::vector<int>{1, 3, 2}));  // 30, 20, 10
  EXPECT_EQ(serverOrderNotice(rules.serverOrders()).substr(0, 29), "As regras foram gravadas, mas");
  EXPECT_NE(serverOrderNotice(rules.serverOrders()).find("\n\nGRUPOEXP: linhas 1, 3, 2"), std::string::npos);

  RuleSet loaded(RuleKind::Product, *conn, folder.path());
  loaded.ObtemRegrasBanco();
  EXPECT_EQ(rowsOf(loaded.cdsDecisoes()), (Rows{{"30", "D30", "I.NUMITEM >= 3", "30"},
                                                {"20", "D20", "I.NUMITEM >= 2", "20"},
                                                {"10", "D10", "I.NUMITEM >= 1", "10"}}));
  const Rows expected = expectedRun(loaded);
  EXPECT_NE(expected, expectedRun(rules));  // the order decides which decision holds first
  EXPECT_EQ(runOrder(*conn, folder.path()), expected);

  // Loaded and stored with no edit, the rules are where the server keeps them: nothing to tell.
  const Rows stored = decisionsStored();
  loaded.GravaRegrasBanco();
  EXPECT_TRUE(loaded.serverOrders().empty());
  EXPECT_EQ(decisionsStored(), stored);
}

// A column that does not keep a value as it was written (a number column given '007') is named with
// both values; nothing is stored.
TEST_F(SqliteHost, AValueTheColumnChangesIsNamed) {
  make({{"EXPRESOES",
         {"CREATE TABLE EXPRESOES (CODCALC INTEGER, ORDEM INTEGER, NOME NUMERIC, OSITEN SMALLINT, CAMPO "
          "VARCHAR(60), FORMULA TEXT)"}}});
  RuleSet rules(RuleKind::Product, *conn, folder.path());
  fill(rules, {{10, 1}});
  rules.GravaRegrasBanco();
  const Rows stored = serverRows(*conn, "select * from EXPRESOES");
  appendRows(rules.cdsFormItens(), {{"10", "007", "2", "VALORICMS", "I.VALORICMS", "0"}});
  try {
    rules.GravaRegrasBanco();
    FAIL() << "stored";
  } catch (const RuleStorageError& e) {
    EXPECT_EQ(e.table(), "EXPRESOES");
    EXPECT_EQ(e.row(), "linha 2");
    EXPECT_EQ(e.serverMessage(),
              "a coluna NOME n\xE3o guarda o valor como foi escrito: gravado '007', lido de volta '7'");
  }
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_EQ(serverRows(*conn, "select * from EXPRESOES"), stored);
  EXPECT_TRUE(rules.serverOrders().empty());
}

// A host column longer than the editors' field: the load cuts the text and says so, "Grava" stores
// nothing until it was edited, and the batch run refuses to calculate with it.
TEST_F(SqliteHost, ATextLongerThanItsFieldIsNeitherStoredNorRunCut) {
  make({});
  RuleSet rules(RuleKind::Product, *conn, folder.path());
  fill(rules, {{10, 1}});
  rules.GravaRegrasBanco();
  const std::string formula = "0" + std::string(5023, ' ') + "+ 3";
  conn->execute("UPDATE EXPRESOES SET FORMULA = '" + formula + "'");
  const Rows stored = serverRows(*conn, "select * from EXPRESOES");

  RuleSet loaded(RuleKind::Product, *conn, folder.path());
  loaded.ObtemRegrasBanco();
  ASSERT_EQ(loaded.textsCut().size(), 1u);
  EXPECT_EQ(
      describeCut(loaded.textsCut()[0]),
      "EXPRESOES, linha 1 (CODCALC 10, ORDEM 0, NOME '10'): FORMULA tem 5027 caracteres; o campo comporta "
      "5000");
  EXPECT_THROW(loaded.GravaRegrasBanco(), RuleStoreRefused);
  EXPECT_EQ(serverRows(*conn, "select * from EXPRESOES"), stored);
  try {
    runOrder(*conn, folder.path());
    ADD_FAILURE() << "calculated";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("FORMULA tem 5027 caracteres"), std::string::npos) << e.what();
  }
  EXPECT_EQ(serverRows(*conn, "SELECT COUNT(*) FROM OSITENSPRO WHERE VALORICMS <> 0"), (Rows{{"0"}}));

  loaded.cdsFormItens().edit();
  loaded.cdsFormItens().fieldByName("Formula").setString("0 + 3");
  loaded.cdsFormItens().post();
  loaded.GravaRegrasBanco();
  RuleSet again(RuleKind::Product, *conn, folder.path());
  again.ObtemRegrasBanco();
  EXPECT_TRUE(again.textsCut().empty());
  EXPECT_EQ(runOrder(*conn, folder.path()), (Rows{{"1", "3"}, {"2", "3"}, {"3", "3"}, {"9"}}));
}

// Rows that the server placed out of order the first time are written again, and then come back in
// place.
TEST_F(SqliteHost, ARewriteRoundPutsTheRowsInPlace) {
  makeDecisionsOrderedBy("CASE WHEN N = 1 THEN 1000 ELSE N END");  // the very first row goes last
  RuleSet rules(RuleKind::Product, *conn, folder.path());
  fill(rules, {{30, 3}, {10, 1}, {20, 2}});
  const Rows shown = rowsOf(rules.cdsDecisoes());
  rules.GravaRegrasBanco();
  EXPECT_TRUE(rules.serverOrders().empty());
  EXPECT_EQ(serverRows(*conn, "select N from INSERTED"), (Rows{{"6"}}));  // one round more
  RuleSet loaded(RuleKind::Product, *conn, folder.path());
  loaded.ObtemRegrasBanco();
  EXPECT_EQ(rowsOf(loaded.cdsDecisoes()), shown);
  EXPECT_EQ(runOrder(*conn, folder.path()), expectedRun(rules));
}

// A server that gives the rows in another order each time they are written, never the one written:
// after its rounds the store gives up, and nothing is stored.
TEST_F(SqliteHost, AnOrderThatNeverSettlesIsGivenUp) {
  makeDecisionsOrderedBy("(7 * N) % 13");
  RuleSet rules(RuleKind::Product, *conn, folder.path());
  fill(rules, {{50, 5}, {30, 3}, {10, 1}, {20, 2}, {40, 4}});
  try {
    rules.GravaRegrasBanco();
    FAIL() << "stored";
  } catch (const RuleStorageError& e) {
    EXPECT_EQ(e.table(), "GRUPOEXP");
    EXPECT_EQ(
        e.serverMessage(),
        "o servidor n\xE3o devolve as linhas na ordem em que foram gravadas, e uma carga as mostraria em "
        "outra ordem");
  }
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_TRUE(decisionsStored().empty());
  EXPECT_EQ(serverRows(*conn, "select count(*) from EXPRESOES"), (Rows{{"0"}}));
  EXPECT_EQ(serverRows(*conn, "select N from INSERTED"), (Rows{{"0"}}));
}

}  // namespace
}  // namespace configurator
