// Storing rule sets in the rule tables and loading them back, on embedded Firebird.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "configurator/rules/rule_set.h"
#include "configurator/rules/storage_notices.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

namespace configurator {
namespace {

using namespace testlib;
using platform::dataset::ClientDataSet;

// Checks that RuleSet stores its datasets in the kind's rule tables with GravaRegrasBanco and
// loads them back with ObtemRegrasBanco, once for each rule kind. The helpers name each table
// through t() and select its columns in the order of the dataset's fields, so server rows compare
// directly with rowsOf. A store replaces the kind's rule rows through a fixed list of statements:
// deletes first, then inserts. When the server rejects a statement, nothing is stored and the
// connection is left with no open transaction. The tests also cover loading rows a host wrote with
// texts longer than the fields, refusing stores that would wipe the tables or lose text, a missing
// table, how edits are counted, and the exact statement texts.
class RuleStorage : public ::testing::TestWithParam<RuleKind> {
 protected:
  RuleKind kind() const { return GetParam(); }
  // Maps a Product table name to the table of the current kind. The statement test expects the
  // Services tables to carry a SERV suffix.
  std::string t(const std::string& productName) const { return table(kind(), productName); }

  // The stored rows, as the datasets show them, in the order the server returns them.
  Rows storedDecisions() {
    // CODCALC is selected twice because a loaded decision row takes both CodDecisao and CodCalc
    // from that column.
    return serverRows(*conn, "select CODCALC, DESCRICAO, DECISAO, CODCALC from " + t("GRUPOEXP"));
  }
  Rows storedTotals() {
    return serverRows(
        *conn,
        "select COD, NOME, CAMPOOS, CAMPOITEM1, CAMPOITEM2, CAMPOITEM3, CAMPOITEM4 from " + t("NFTOTALIZA"));
  }
  Rows storedExpressions() {
    return serverRows(*conn, "select CODCALC, NOME, OSITEN, CAMPO, FORMULA, ORDEM from " + t("EXPRESOES"));
  }
  // The columns are listed in the order of cdsSql's fields, cmdMestre, cmdItem, cmdUpItem and
  // cmdUpMestre. The INSERT statement lists the last two the other way round.
  Rows storedTexts(int codRegra) {
    return serverRows(*conn, "select SQLMESTRE, SQLITENS, SQLUPITENS, SQLUPMESTRE from " + t("NFREGRAS") +
                                 " where CODREGRA = " + std::to_string(codRegra));
  }
  // Every rule table of the kind as stored: the same before and after a store that changed nothing.
  std::vector<Rows> storedTables() {
    // NFREGRAS is read with every column, so its CODREGRA and DESCRICAO are compared as well.
    return {storedDecisions(), storedTotals(), storedExpressions(),
            serverRows(*conn, "select * from " + t("NFREGRAS"))};
  }

  testlib::TestDatabase db;
  // Declared after db, which must exist before connect() runs. LoadStopsAtAMissingTable resets and
  // reopens the connection.
  std::unique_ptr<platform::db::Connection> conn = db.connect();
  TempFolder scratch;
  std::string folder = scratch.path();
};

TEST_P(RuleStorage, StoreThenLoadRoundTrips) {
  RuleSet rules(kind(), *conn, folder);
  fillSample(rules);
  rules.GravaRegrasBanco();
  // The store ends its transaction whether it commits or not.
  EXPECT_FALSE(conn->inTransaction());

  // Stored as written: quotes and line breaks intact, empty numbers as 0.
  EXPECT_EQ(sorted(storedDecisions()),
            sorted({{"1", "Venda D'\xE1gua", "I.QTD > 0 and\r\n  O.TIPO = 'X'", "1"},
                    {"0",
                     "sem c\xF3"
                     "digo",
                     "", "0"},
                    {"3", "Nove", "O.A = 1\r\nor O.B = 2\r\n", "3"}}));
  EXPECT_EQ(sorted(storedTotals()), sorted({{"0", "Total ''", "VALORTOTAL", "VALOR", "", "IPI", ""},
                                            {"2", "T2", "C", "A", "B", "C", "D"}}));
  EXPECT_EQ(sorted(storedExpressions()),
            sorted({{"5", "Nome '1'", "2", "VALOR", "I.PRECO * I.QTD\r\n+ 0", "10"},
                    {"0", "vazio", "0", "X", "1", "0"},
                    {"5",
                     "\xC7"
                     "a",
                     "1", "TOTAL", "O.VALOR\r\n\r\n", "2"}}));
  EXPECT_EQ(storedTexts(1), rowsOf(rules.cdsSql()));
  EXPECT_EQ(serverRows(*conn, "select DESCRICAO from " + t("NFREGRAS") + " where CODREGRA = 1"),
            Rows{{kind() == RuleKind::Product ? "Regras NotaFiscal OS" : "Regras NotaFiscal Serv OS"}});
  if (kind() == RuleKind::Product) {
    EXPECT_EQ(storedTexts(2), rowsOf(*rules.cdsSQLEXP()));
    // The expedition texts go to the same NFREGRAS table under CODREGRA 2, which exists only for
    // Product.
    EXPECT_EQ(serverRows(*conn, "select DESCRICAO from NFREGRAS where CODREGRA = 2"),
              Rows{{"Regras NotaFiscal Expedi\xE7\xE3o"}});
  }
  // Every decision row is stored under CODREGRA 1.
  EXPECT_EQ(serverRows(*conn, "select count(*) from " + t("GRUPOEXP") + " where CODREGRA <> 1"), Rows{{"0"}});

  // Loaded into another rule set: each dataset holds the rows in the reverse of the server's order.
  RuleSet loaded(kind(), *conn, folder);
  loaded.ObtemRegrasBanco();
  // Each dataset ends up in the reverse of the server's order, while cdsSql keeps the server's
  // order.
  EXPECT_EQ(rowsOf(loaded.cdsDecisoes()), reversed(storedDecisions()));  // CodDecisao = CodCalc
  EXPECT_EQ(rowsOf(loaded.cdsTotais()), reversed(storedTotals()));
  EXPECT_EQ(rowsOf(loaded.cdsFormItens()), reversed(storedExpressions()));
  // The simulation dataset gets the same rows as cdsFormItens.
  EXPECT_EQ(rowsOf(loaded.cdsSimuFormItens()), reversed(storedExpressions()));
  EXPECT_EQ(rowsOf(loaded.cdsSql()), storedTexts(1));
  if (kind() == RuleKind::Product) {
    EXPECT_EQ(rowsOf(*loaded.cdsSQLEXP()), storedTexts(2));
  }

  // Loading again gives the same.
  const Rows decisions = rowsOf(loaded.cdsDecisoes());
  const Rows expressions = rowsOf(loaded.cdsSimuFormItens());
  // A second load replaces the rows instead of adding to them, so the count stays at the sample's
  // three.
  loaded.ObtemRegrasBanco();
  EXPECT_EQ(rowsOf(loaded.cdsDecisoes()), decisions);
  EXPECT_EQ(rowsOf(loaded.cdsSimuFormItens()), expressions);
  EXPECT_EQ(loaded.cdsDecisoes().recordCount(), 3);
}

TEST_P(RuleStorage, StoringWalksEveryDatasetToItsLastRow) {
  RuleSet rules(kind(), *conn, folder);
  fillSample(rules);
  rules.cdsDecisoes().first();
  rules.GravaRegrasBanco();
  // After a store each of these datasets sits at its end, even though cdsDecisoes started on its
  // first row. Code that relies on the cursor after a store must move it again.
  for (ClientDataSet* ds : {&rules.cdsDecisoes(), &rules.cdsTotais(), &rules.cdsFormItens()}) {
    EXPECT_TRUE(ds->eof()) << ds->name();
    EXPECT_EQ(ds->recNo(), ds->recordCount()) << ds->name();
  }
}

TEST_P(RuleStorage, LoadingReadsWhatTheHostStored) {
  // Thirty characters for fields that hold 20, and 5004 for a formula field that holds 5000.
  const std::string longName(30, 'n');
  const std::string longFormula = std::string(5000, 'f') + "TAIL";
  // ORDEM and OSITEN are null here and load as empty strings. The decision row has CODREGRA 7 and
  // NFREGRAS gets rows of several CODREGRA values, including null and two rows under 1.
  db.run("insert into " + t("EXPRESOES") +
         " (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) values (1, null, '" + longName + "', null, 'C', '" +
         longFormula + "');\n" + "insert into " + t("NFTOTALIZA") +
         " (COD, NOME, CAMPOOS, CAMPOITEM1) values (1, '" + longName +
         "', 'OS', 'ITEM_COM_MAIS_DE_VINTE_LETRAS');\n" + "insert into " + t("GRUPOEXP") +
         " (CODREGRA, CODCALC, DESCRICAO, DECISAO) values (7, 4, 'd', 'r');\n" + "insert into " +
         t("NFREGRAS") + " (CODREGRA, SQLMESTRE) values (3, 'three');\n" + "insert into " + t("NFREGRAS") +
         " (CODREGRA, SQLMESTRE) values (null, 'none');\n" + "insert into " + t("NFREGRAS") +
         " (CODREGRA, SQLMESTRE) values (1, 'first');\n" + "insert into " + t("NFREGRAS") +
         " (CODREGRA, SQLMESTRE) values (2, 'expedition');\n" + "insert into " + t("NFREGRAS") +
         " (CODREGRA, SQLMESTRE) values (1, 'second');\n");
  RuleSet rules(kind(), *conn, folder);
  rules.ObtemRegrasBanco();

  EXPECT_EQ(rowsOf(rules.cdsFormItens()),
            (Rows{{"1", std::string(20, 'n'), "", "C", std::string(5000, 'f'), ""}}));
  EXPECT_EQ(rowsOf(rules.cdsTotais()),
            (Rows{{"1", std::string(20, 'n'), "OS", "ITEM_COM_MAIS_DE_VIN", "", "", ""}}));
  EXPECT_EQ(rowsOf(rules.cdsDecisoes()), (Rows{{"4", "d", "r", "4"}}));  // whatever its CODREGRA

  // Only CODREGRA 1 rows reach cdsSql; the current one is the last the server returned.
  const Rows firstKind = serverRows(*conn, "select SQLMESTRE from " + t("NFREGRAS") + " where CODREGRA = 1");
  // Two CODREGRA 1 rows exist, so the check on the current cdsSql row means something.
  ASSERT_EQ(firstKind.size(), 2u);
  EXPECT_EQ(rules.cdsSql().fieldByName("cmdMestre").asString(), firstKind.back()[0]);
  EXPECT_EQ(rules.cdsSql().recordCount(), 2);
  if (kind() == RuleKind::Product) {
    // Only the CODREGRA 2 row reaches the expedition dataset.
    EXPECT_EQ(rowsOf(*rules.cdsSQLEXP()), (Rows{{"expedition", "", "", ""}}));
  }

  // The texts the fields cut are known, row by row and table by table in the order of the tabs: a
  // name only labels its row, a formula and a field name run.
  const std::string expresoes = t("EXPRESOES"), totaliza = t("NFTOTALIZA");
  // Each cut row is identified by its key columns, with a null shown as NULL.
  const std::string expression = "CODCALC 1, ORDEM NULL, NOME '" + longName + "'";
  const std::string totalizer = "COD 1, NOME '" + longName + "'";
  std::vector<std::string> cut;
  // The runs flag marks texts that take part in a calculation, formula and field names, as opposed
  // to names that only label a row.
  for (const CutText& c : rules.textsCut()) cut.push_back(describeCut(c) + (c.runs ? " [runs]" : ""));
  EXPECT_EQ(cut,
            (std::vector<std::string>{
                totaliza + ", linha 1 (" + totalizer + "): NOME tem 30 caracteres; o campo comporta 20",
                totaliza + ", linha 1 (" + totalizer +
                    "): CAMPOITEM1 tem 29 caracteres; o campo comporta 20 [runs]",
                expresoes + ", linha 1 (" + expression + "): NOME tem 30 caracteres; o campo comporta 20",
                expresoes + ", linha 1 (" + expression +
                    "): FORMULA tem 5004 caracteres; o campo comporta 5000 [runs]"}));

  // Stored as loaded, they would lose the rest of their texts: "Grava" names each one and stores
  // nothing until every text it cut was changed.
  const std::vector<Rows> stored = storedTables();
  // Returns the refusal message, or "stored" if the store went through, so the test can look at
  // the wording.
  auto refusal = [&]() -> std::string {
    try {
      rules.GravaRegrasBanco();
    } catch (const RuleStoreRefused& e) {
      return e.what();
    }
    return "stored";
  };
  std::string says = refusal();
  EXPECT_EQ(says.find("Nada foi gravado"), 0u) << says;
  for (const std::string& c : cut)
    EXPECT_NE(says.find(c.substr(0, c.find(" [runs]"))), std::string::npos) << says;
  EXPECT_EQ(storedTables(), stored);
  // Edits and posts at once, so the change counts as a posted edit.
  auto set = [](ClientDataSet& ds, const char* field, const std::string& value) {
    ds.edit();
    ds.fieldByName(field).setString(value);
    ds.post();
  };
  set(rules.cdsFormItens(), "Formula", "1");
  set(rules.cdsTotais(), "Nome", std::string(20, 'n'));  // a text the person typed: the same as kept
  set(rules.cdsTotais(), "CampoItem1", "ITEM");
  // The totals NOME is still listed even though it was set to the value that was kept. Only the
  // FORMULA and CAMPOITEM1 texts, which were actually changed, drop out.
  says = refusal();
  EXPECT_NE(says.find(expresoes + ", linha 1 (" + expression + "): NOME tem 30"), std::string::npos) << says;
  EXPECT_NE(says.find(totaliza + ", linha 1 (" + totalizer + "): NOME tem 30"), std::string::npos) << says;
  EXPECT_EQ(says.find("FORMULA"), std::string::npos) << says;
  EXPECT_EQ(says.find("CAMPOITEM1"), std::string::npos) << says;
  EXPECT_EQ(storedTables(), stored);
  set(rules.cdsFormItens(), "Nome", "curto");
  rules.cdsTotais().remove();

  // Rows of other kinds disappear at the next store; the store writes the current cdsSql row.
  rules.cdsSql().last();
  const std::string current = rules.cdsSql().fieldByName("cmdMestre").asString();
  rules.GravaRegrasBanco();
  // Storing clears the list of cut texts.
  EXPECT_TRUE(rules.textsCut().empty());
  const Rows expected =
      kind() == RuleKind::Product ? Rows{{"1", current}, {"2", "expedition"}} : Rows{{"1", current}};
  EXPECT_EQ(sorted(serverRows(*conn, "select CODREGRA, SQLMESTRE from " + t("NFREGRAS"))), expected);
  // The decision goes back under CODREGRA 1 and keeps its CODCALC of 4.
  EXPECT_EQ(serverRows(*conn, "select CODREGRA, CODCALC from " + t("GRUPOEXP")), (Rows{{"1", "4"}}));
  // The null ORDEM and OSITEN are written back as 0.
  EXPECT_EQ(storedExpressions(), (Rows{{"1", "curto", "0", "C", "1", "0"}}));
  EXPECT_TRUE(storedTotals().empty());
}

// Blanks at the end that a text holds beyond its field are no text cut: a host's fixed-length
// column pads with them.
TEST_P(RuleStorage, BlanksBeyondTheFieldAreNoCut) {
  // Name: 20 n and 30 blanks. Formula: 4999 ones and 40 blanks. Both are longer than their fields
  // only by trailing blanks.
  db.run("insert into " + t("EXPRESOES") + " (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) values (1, 1, '" +
         std::string(20, 'n') + std::string(30, ' ') + "', 2, 'C', '" + std::string(4999, '1') +
         std::string(40, ' ') + "');\n");
  RuleSet rules(kind(), *conn, folder);
  rules.ObtemRegrasBanco();
  EXPECT_TRUE(rules.textsCut().empty());
  rules.GravaRegrasBanco();
  // Cutting 5039 characters to 5000 keeps 4999 ones and one blank, and the name keeps exactly its
  // 20 n.
  EXPECT_EQ(storedExpressions(),
            (Rows{{"1", std::string(20, 'n'), "2", "C", std::string(4999, '1') + " ", "1"}}));
}

TEST_P(RuleStorage, AFilteredExpressionSetIsLoadedInTheSameOrder) {
  RuleSet rules(kind(), *conn, folder);
  fillSample(rules);
  rules.GravaRegrasBanco();
  ClientDataSet& simu = rules.cdsSimuFormItens();
  // The sample has two expressions with CodCalc 5, which is why the filtered count below is 2.
  simu.setFilter("CodCalc = 5");
  simu.setFiltered(true);
  rules.ObtemRegrasBanco();
  // Loading keeps the filter switched on, and the filtered count reflects the new rows.
  EXPECT_TRUE(simu.filtered());
  EXPECT_EQ(simu.recordCount(), 2);
  simu.setFiltered(false);
  // With the filter off, the simulation rows are in the same order as cdsFormItens.
  EXPECT_EQ(rowsOf(simu), rowsOf(rules.cdsFormItens()));
  EXPECT_EQ(rowsOf(simu), reversed(storedExpressions()));
}

TEST_P(RuleStorage, ARejectedStatementRollsEverythingBackAndIsReported) {
  RuleSet rules(kind(), *conn, folder);
  fillSample(rules);
  rules.GravaRegrasBanco();
  const std::vector<Rows> stored = storedTables();

  // The server refuses one decision row, after the deletes and some inserts have run.
  db.run("alter table " + t("GRUPOEXP") + " add constraint NO_99 check (CODCALC <> 99);");
  // Added as the fourth decision after the sample's three, which is the "linha 4" the error
  // reports.
  appendRows(rules.cdsDecisoes(), {{"99", "recusada", "x", "99"}});
  appendRows(rules.cdsTotais(), {{"8", "novo", "", "", "", "", ""}});
  rules.cdsSql().edit();
  rules.cdsSql().fieldByName("cmdMestre").setString("changed");
  rules.cdsSql().post();
  try {
    rules.GravaRegrasBanco();
    FAIL() << "the store reported success";
  } catch (const RuleStorageError& e) {
    EXPECT_EQ(e.table(), t("GRUPOEXP"));
    EXPECT_EQ(e.row(), "linha 4");  // as the grid shows it
    EXPECT_NE(e.serverMessage().find("NO_99"), std::string::npos) << e.serverMessage();
    EXPECT_NE(std::string(e.what()).find(t("GRUPOEXP") + ", linha 4 (nada foi gravado)"), std::string::npos)
        << e.what();
  }
  // The refused store rolls back the deletes and inserts already run, so all tables match the
  // snapshot.
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_EQ(storedTables(), stored);

  // The connection stays usable: without the refused row the store goes through.
  rules.cdsDecisoes().last();
  rules.cdsDecisoes().remove();
  rules.GravaRegrasBanco();
  // Three rows: the sample's two plus the one added before the failed store.
  EXPECT_EQ(storedTotals().size(), 3u);
  EXPECT_EQ(storedTexts(1)[0][0], "changed");
}

TEST_P(RuleStorage, LoadStopsAtAMissingTable) {
  RuleSet rules(kind(), *conn, folder);
  fillSample(rules);
  rules.GravaRegrasBanco();
  // The test connection is closed while the table is dropped and opened again afterwards.
  conn.reset();
  db.run("drop table " + t("NFREGRAS") + ";");
  conn = db.connect();
  RuleSet loaded(kind(), *conn, folder);
  // A row put in cdsSql beforehand, to see what the failing load does to it.
  appendRows(loaded.cdsSql(), {{"old", "", "", ""}});
  EXPECT_THROW(loaded.ObtemRegrasBanco(), platform::db::DatabaseError);
  // Tables read before the missing one were loaded with the stored counts, and cdsSql was emptied
  // of its row.
  EXPECT_EQ(loaded.cdsFormItens().recordCount(), 3);
  EXPECT_EQ(loaded.cdsTotais().recordCount(), 2);
  EXPECT_EQ(loaded.cdsDecisoes().recordCount(), 3);
  EXPECT_EQ(loaded.cdsSql().recordCount(), 0);
  // Half a rule set was neither loaded nor typed: it is not stored over the tables.
  EXPECT_FALSE(loaded.edited());
  // A partial load leaves the set neither loaded nor edited, so storing is refused and the tables
  // keep their three decisions.
  EXPECT_THROW(loaded.GravaRegrasBanco(), RuleStoreRefused);
  EXPECT_EQ(storedDecisions().size(), 3u);
}

// "Grava" on a rule set that holds nothing loaded, imported or typed, or that has a closed dataset,
// stores nothing and says why.
TEST_P(RuleStorage, AStoreThatWouldWipeTheTablesIsRefused) {
  RuleSet source(kind(), *conn, folder);
  fillSample(source);
  // Stored through a separate rule set, so each case starts from a set that never loaded anything.
  source.GravaRegrasBanco();
  const Rows decisions = storedDecisions();
  const std::vector<Rows> stored = storedTables();

  struct Case {
    const char* what;
    std::function<void(RuleSet&)> before;
    std::string says;
  };
  const Case cases[] = {
      {"nothing since it was made", [](RuleSet&) {},
       "Nada foi gravado: nenhuma regra foi obtida do banco de dados, importada ou digitada nesta janela"},
      {"a row started and cancelled",
       [](RuleSet& r) {
         r.cdsDecisoes().insert();
         r.cdsDecisoes().fieldByName("Descricao").setString("x");
         r.cdsDecisoes().cancel();
       },
       "nenhuma regra"},
      {"a row typed, then deleted",
       [](RuleSet& r) {
         appendRows(r.cdsTotais(), {{"1", "n", "c", "a", "", "", ""}});
         r.cdsTotais().remove();
       },
       "nenhuma regra"},
      {"rows and texts of blanks, a new row of blanks pending",
       [](RuleSet& r) {
         // Blank codes and whitespace-only texts, with a pending row holding a single blank, still
         // count as nothing typed.
         appendRows(r.cdsDecisoes(), {{"", " ", "\t\r\n", ""}});
         r.cdsSql().insert();
         r.cdsSql().fieldByName("cmdMestre").setString(" ");
       },
       "nenhuma regra"},
      {"a closed dataset after typing",
       [](RuleSet& r) {
         appendRows(r.cdsDecisoes(), {{"1", "d", "1 = 1", "1"}});
         // Rows were typed, but a closed dataset makes the store refuse and name that dataset.
         r.cdsTotais().close();
       },
       "Nada foi gravado: o conjunto cdsTotais est\xE1 fechado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuleSet rules(kind(), *conn, folder);
    c.before(rules);
    try {
      rules.GravaRegrasBanco();
      ADD_FAILURE() << "stored";
    } catch (const RuleStoreRefused& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_FALSE(conn->inTransaction());
    // Each refusal happens before any statement runs, leaving every table unchanged.
    EXPECT_EQ(storedTables(), stored);
  }

  // Loaded, a rule set is stored even with no edit; so is one that was emptied by hand.
  RuleSet loaded(kind(), *conn, folder);
  loaded.ObtemRegrasBanco();
  // A loaded set may be stored without any edit, and storing it writes back the same decisions.
  loaded.GravaRegrasBanco();
  EXPECT_EQ(sorted(storedDecisions()), sorted(decisions));
  while (!loaded.cdsDecisoes().isEmpty()) loaded.cdsDecisoes().remove();
  // Emptying a loaded set by hand is a real change, so the store clears the table.
  loaded.GravaRegrasBanco();
  EXPECT_TRUE(storedDecisions().empty());
}

// What counts as an edit not stored: rows posted, pending or deleted since the last load, import
// or store; moving, sorting and a cancelled row do not.
TEST_P(RuleStorage, EditsAreCountedFromTheLastLoadOrStore) {
  RuleSet rules(kind(), *conn, folder);
  EXPECT_FALSE(rules.edited());
  fillSample(rules);
  // Rows typed into a new set count as edits; the store below resets the count.
  EXPECT_TRUE(rules.edited());
  rules.GravaRegrasBanco();
  EXPECT_FALSE(rules.edited());

  struct Step {
    const char* what;
    std::function<void(RuleSet&)> act;
    bool edited;
  };
  const Step steps[] = {
      {"moving", [](RuleSet& r) { r.cdsDecisoes().first(), r.cdsDecisoes().next(); }, false},
      {"sorting",
       [](RuleSet& r) {
         // Switching to a new index reorders the rows without counting as an edit.
         r.cdsTotais().addIndexDef({"i", "Nome", true});
         r.cdsTotais().setIndexName("i");
       },
       false},
      {"a row started, then cancelled",
       [](RuleSet& r) {
         r.cdsFormItens().insert();
         r.cdsFormItens().fieldByName("Nome").setString("n");
         r.cdsFormItens().cancel();
       },
       false},
      {"an edit not yet posted",
       [](RuleSet& r) {
         // An unposted change counts as an edit.
         r.cdsSql().edit();
         r.cdsSql().fieldByName("cmdItem").setString("x");
       },
       true},
      {"loaded", [](RuleSet& r) { r.ObtemRegrasBanco(); }, false},
      {"the expressions taken for a calculation, one of them opened for editing",
       [](RuleSet& r) {
         r.cdsFormItens().edit();
         // Taking the expressions after opening one for editing leaves nothing counted as edited.
         r.takeEditedExpressions();
       },
       false},
      {"a row deleted", [](RuleSet& r) { r.cdsDecisoes().remove(); }, true},
      {"stored", [](RuleSet& r) { r.GravaRegrasBanco(); }, false},
      {"a row edited",
       [](RuleSet& r) {
         r.cdsTotais().edit();
         r.cdsTotais().fieldByName("Nome").setString("outro");
         r.cdsTotais().post();
       },
       true},
  };
  for (const Step& step : steps) {
    step.act(rules);
    EXPECT_EQ(rules.edited(), step.edited) << step.what;
  }
  // Only Product has the expedition dataset, and a row added there counts as an edit too.
  if (ClientDataSet* exp = rules.cdsSQLEXP()) {
    rules.GravaRegrasBanco();
    appendRows(*exp, {{"m", "", "", ""}});
    EXPECT_TRUE(rules.edited()) << "expedition texts";
  }
}

TEST_P(RuleStorage, StatementTextsAreExactlyTheHostsOnes) {
  RuleSet rules(kind(), *conn, folder);
  appendRows(rules.cdsDecisoes(), {{"7", "d'x", "r\r\ns", "4"}});
  appendRows(rules.cdsTotais(), {{"", "n", "c", "a", "", "", ""}});
  appendRows(rules.cdsFormItens(), {{"5", "n", "2", "c", "f", ""}});
  appendRows(rules.cdsSql(), {{"m", "i", "ui", "um"}});
  if (auto* exp = rules.cdsSQLEXP()) appendRows(*exp, {{"em", "ei", "eui", "eum"}});

  // The Services tables share the Product names plus SERV.
  const std::string s = kind() == RuleKind::Product ? "" : "SERV";
  // The deletes come first, in this table order, and then the inserts. Spacing and letter case
  // differ from one statement to the next and must match exactly.
  std::vector<std::string> expected = {"DELETE FROM NFREGRAS" + s, "DELETE FROM GRUPOEXP" + s,
                                       "DELETE FROM EXPRESOES" + s, "DELETE FROM NFTOTALIZA" + s,
                                       " INSERT INTO NFREGRAS" + s +
                                           " ( CODREGRA , DESCRICAO , SQLMESTRE , SQLITENS , SQLUPMESTRE , "
                                           "SQLUPITENS ) VALUES (   1 ,  'Regras NotaFiscal " +
                                           (s.empty() ? "OS" : "Serv OS") + "' , 'm' , 'i' , 'um' , 'ui' ) "};
  if (kind() == RuleKind::Product)
    expected.push_back(
        " INSERT INTO NFREGRAS ( CODREGRA , DESCRICAO , SQLMESTRE , SQLITENS , SQLUPMESTRE , SQLUPITENS ) "
        "VALUES (   2 ,  "
        "'Regras NotaFiscal Expedi\xE7\xE3o' , 'em' , 'ei' , 'eum' , 'eui' ) ");
  expected.push_back(" INSERT INTO GRUPOEXP" + s +
                     " ( CODREGRA , CODCALC , DESCRICAO , DECISAO ) VALUES (  1 , 4 , 'd''x' , 'r\r\ns' ) ");
  // The empty COD is written as 0.
  expected.push_back(
      " insert into NFTOTALIZA" + s +
      " (COD, NOME , CAMPOOS , CAMPOITEM1 , CAMPOITEM2 , CAMPOITEM3 , CAMPOITEM4 ) VALUES ( 0 , 'n' , "
      "'c' , 'a' , '' , '' , ''  ) ");
  // The empty ORDEM is written as 0.
  expected.push_back(
      " insert into EXPRESOES" + s +
      " (CODCALC , ORDEM , NOME , OSITEN , CAMPO , FORMULA ) values ( 5 , 0 , 'n' , 2 , 'c' , 'f' ) ");

  std::vector<std::string> actual;
  // Only the SQL text of each statement is compared, in the order they are returned.
  for (const auto& statement : rules.storeStatements()) actual.push_back(statement.sql);
  EXPECT_EQ(actual, expected);
}

// The generator gives each instantiation a readable suffix, Product or Services, instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Kinds, RuleStorage, ::testing::Values(RuleKind::Product, RuleKind::Services),
                         [](const auto& info) {
                           return info.param == RuleKind::Product ? "Product" : "Services";
                         });

}  // namespace
}  // namespace configurator
