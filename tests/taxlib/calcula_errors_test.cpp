// What CalculaICMSSUBST raises into its host and which checks it shows, through the built library
// loaded with dlopen. The exceptions are thrown inside the library and caught here by their types.

#include <gtest/gtest.h>

#include <limits>

#include "platform/text/encoding.h"
#include "tests/taxlib/counting_connection.h"
#include "tests/taxlib/talvira_library.h"
#include "tests/taxlib/tax_data.h"
#include "tests/testlib/test_database.h"

namespace taxlib_test {
namespace {

class CalculaErrors : public testing::Test {
 protected:
  void SetUp() override { AddTaxData(database_); }

  CountingConnection& connect() {
    real_ = database_.connect();
    connection_ = std::make_unique<CountingConnection>(*real_);
    return *connection_;
  }

  testlib::TestDatabase database_;
  std::unique_ptr<platform::db::Connection> real_;
  std::unique_ptr<CountingConnection> connection_;
};

TEST_F(CalculaErrors, NotFoundRaisesIntoTheHost) {
  struct Case {
    Call call;
    const char* message;
    int queries;
  };
  const Case cases[] = {
      {{999, 101, 101}, "Produto n\xE3o Encontrado", 1},
      {{101, 999, 101}, "Unidade Comercial (Loja) n\xE3o Encontrada", 2},
      {{101, 101, 999}, "Cliente n\xE3o Encontrado", 3},
      {{999, 999, 999, 1, 100, 0, 0, 2}, "Produto n\xE3o Encontrado", 1},  // 2 is no waiver
      {{101, 999, 999, 1, 100, 0, 0, 2}, "Unidade Comercial (Loja) n\xE3o Encontrada", 2},
  };
  CountingConnection& connection = connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    connection.reset();
    try {
      Calcula(connection, c.call);
      ADD_FAILURE() << "no exception";
    } catch (const talvira::NotFound& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(connection.queriesOpened(), c.queries);
    EXPECT_EQ(connection.openDatasets(), 0);
  }
  // The same exception is a talvira::Error and a std::runtime_error to the host, not a database error.
  EXPECT_THROW(Calcula(connection, {999, 101, 101}), talvira::Error);
  EXPECT_THROW(Calcula(connection, {999, 101, 101}), std::runtime_error);
  try {
    Calcula(connection, {999, 101, 101});
  } catch (const platform::db::DatabaseError&) {
    ADD_FAILURE() << "caught as a database error";
  } catch (const talvira::NotFound&) {
  }
}

TEST_F(CalculaErrors, FirstFailedCheckShowsItsMessageAndGivesZero) {
  struct Case {
    Call call;
    const char* message;
  };
  const Case cases[] = {
      // Store without state, customer without state, movement and person not informed: the first.
      {{101, 103, 108, -1}, "UF da Unidade n\xE3o cadastrada !"},
      {{101, 104, 109, -1}, "UF da Unidade n\xE3o cadastrada !"},  // two blanks
      {{101, 101, 108, -1}, "UF do Cliente n\xE3o cadastrada !"},
      {{101, 101, 109, -1}, "N\xE3o Informou se a Movimenta\xE7\xE3o \xE9 Revenda ou Consumo pr\xF3prio !"},
      {{101, 101, 109, 1},
       "N\xE3o Informou se o Cliente \xE9 pessoa F\xEDsica ou Jur\xED"
       "dica !"},
      {{101, 101, 109, 1, 100, 0, 0, 2},
       "N\xE3o Informou se o Cliente \xE9 pessoa F\xEDsica ou Jur\xED"
       "dica !"},
  };
  CountingConnection& connection = connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    connection.reset();
    double result = -1;
    const std::string dialogs = StderrOf([&] { result = Calcula(connection, c.call); });
    EXPECT_EQ(result, 0);
    // The box goes to stderr in the terminal's encoding.
    EXPECT_NE(dialogs.find(platform::text::ForTerminal(c.message)), std::string::npos) << dialogs;
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), '\n'), 1) << dialogs;
    EXPECT_EQ(connection.queriesOpened(), 4);
    EXPECT_EQ(connection.openDatasets(), 0);
  }
}

TEST_F(CalculaErrors, WaiverSkipsEveryCheck) {
  CountingConnection& connection = connect();
  // Customer 109: kind of person not informed, so no legal entity and branch D gives 0; the
  // store without state is then another state than RJ.
  const Call calls[] = {
      {101, 103, 108, -1, 100, 0, 0, 1}, {101, 101, 109, -1, 100, 0, 0, 1}, {101, 103, 101, 1, 100, 0, 0, 1}};
  const double expected[] = {0, 0, 13.2};
  for (int i = 0; i < 3; ++i) {
    double result = -1;
    EXPECT_EQ(StderrOf([&] { result = Calcula(connection, calls[i]); }), "");
    EXPECT_DOUBLE_EQ(result, expected[i]);
  }
}

TEST_F(CalculaErrors, UndefinedAmountsRaiseInsteadOfInfinityOrNaN) {
  CountingConnection& connection = connect();
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    const char* what;
    Call call;
  };
  const Case cases[] = {
      {"100% contained in -100%", {101, 101, 101, 1, 100, 0, -100}},
      {"-100% of nothing", {101, 101, 101, 1, 0, 0, -100}},
      {"internal rate 100, other state, own consumption", {121, 101, 113, 0}},
      {"internal rate 100, other state, resale", {121, 101, 113, 1}},
      {"base beyond the range of doubles", {111, 101, 105, 1, huge, huge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Calcula(connection, c.call), talvira::UndefinedResult);
    EXPECT_EQ(connection.openDatasets(), 0);
  }
  // With the internal rate at 100 the branch's case that divides by nothing still has its value.
  database_.run("INSERT INTO LOJAS (CODLOJA, UF, ISSIMPLES) VALUES (190, 'AM', 0);");
  EXPECT_EQ(Calcula(connection, {121, 190, 113, 0}), 0);
}

TEST_F(CalculaErrors, DatabaseErrorsPassUnchanged) {
  // The driver's error for a table that is gone, raised on the host's side of the connection.
  database_.run("DROP TABLE UFPROD;");
  CountingConnection& connection = connect();
  EXPECT_THROW(Calcula(connection, {111, 101, 105, 1}), platform::db::DatabaseError);
  EXPECT_EQ(connection.openDatasets(), 0);
  // Branch D never asks UFPROD.
  EXPECT_DOUBLE_EQ(Calcula(connection, {101, 101, 101, 1}), 13.2);
}

TEST_F(CalculaErrors, MissingColumnRaisesFieldNotFound) {
  // Raised by the library's own column lookup, so the type comes from inside the library.
  database_.run("ALTER TABLE CLIENTES DROP ISORGPUBLICO;");
  CountingConnection& connection = connect();
  try {
    Calcula(connection, {101, 101, 101, 1});
    ADD_FAILURE() << "no exception";
  } catch (const platform::db::FieldNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("isorgpublico"), std::string::npos) << e.what();
  }
  EXPECT_EQ(connection.queriesOpened(), 3);
  EXPECT_EQ(connection.openDatasets(), 0);
}

TEST_F(CalculaErrors, SimplifiedStoreQueryAndSubstitutionRateNeverRaise) {
  database_.run(
      "ALTER TABLE LOJAS DROP ISSIMPLES;\n"
      "ALTER TABLE UFPROD DROP ALIQSUBST;\n"
      "ALTER TABLE UFPROD ADD ALIQSUBST VARCHAR(10);\n"
      "UPDATE UFPROD SET ALIQSUBST = 'trinta' WHERE CODPRO = 112;\n"
      "UPDATE UFPROD SET ALIQSUBST = '30' WHERE CODPRO = 111;\n");
  CountingConnection& connection = connect();
  // Store 102 no longer reads as simplified: 0.18 x 143 - 0.04 x 100.
  EXPECT_DOUBLE_EQ(Calcula(connection, {111, 102, 105, 1, 110, 0, 10}), 21.74);
  // A rate that is not a number counts as no rate.
  EXPECT_EQ(Calcula(connection, {112, 101, 105, 1}), 0);
}

TEST_F(CalculaErrors, RunsInsideTheHostsTransactionAndLeavesIt) {
  CountingConnection& connection = connect();
  real_->startTransaction();
  real_->execute("INSERT INTO PRODUTOS (CODPRO, ALIQ_SUBST) VALUES (160, 40)");
  EXPECT_DOUBLE_EQ(Calcula(connection, {160, 101, 101, 1}), 13.2);
  EXPECT_THROW(Calcula(connection, {999, 101, 101}), talvira::NotFound);
  EXPECT_TRUE(real_->inTransaction());
  real_->rollback();
  EXPECT_THROW(Calcula(connection, {160, 101, 101}), talvira::NotFound);
}

// The host's customer column may be wider than the state tables' columns. A code longer than the
// column it is compared with finds no row there, as the same code written as a literal would.
TEST_F(CalculaErrors, AStateCodeLongerThanTheColumnFindsNoRow) {
  database_.run(
      "ALTER TABLE CLIENTES ALTER COLUMN UF TYPE VARCHAR(5);\n"
      // The state table one character wider than UFPROD, so that a code it holds is too long there.
      "DROP TABLE UF;\n"
      "CREATE TABLE UF (CODLOJA INTEGER NOT NULL, UF VARCHAR(3) NOT NULL, CODUFAUX INTEGER, ICMS "
      "NUMERIC(15,4), "
      "ICMS_INT NUMERIC(15,4), ISOPPROPRIA SMALLINT, PRIMARY KEY (CODLOJA, UF));\n"
      "INSERT INTO UF (CODLOJA, UF, ICMS, ICMS_INT, ISOPPROPRIA) VALUES (1, 'RJX', 12, 18, 1);\n"
      "INSERT INTO CLIENTES (CODCLI, UF, FISJUR, ISORGPUBLICO) VALUES (117, 'RJX', 2, 0);\n"
      "INSERT INTO CLIENTES (CODCLI, UF, FISJUR, ISORGPUBLICO) VALUES (118, 'RJXYZ', 2, 0);\n");
  struct Case {
    const char* query;
    Call call;
    double expected;
  };
  const Case cases[] = {
      // uf: no row for a code longer than its column, so no rates.
      {"uf, other product", {101, 101, 118}, 0},
      // uf finds the row of a three-letter code: 0.18 x 140 - 0.12 x 100.
      {"uf, other product, code as long as the column", {101, 101, 117}, 13.2},
      // UFPROD: no rate for a code longer than its column.
      {"UFPROD, imported", {111, 101, 117}, 0},
      {"UFPROD, petroleum", {121, 101, 117}, 100 / ((100.0 - 18) / 100) - 100},
      {"UFPROD, surgical", {131, 101, 117}, 0.18 * 100 - 0.12 * 100},
  };
  CountingConnection& connection = connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_DOUBLE_EQ(Calcula(connection, c.call), c.expected);
  }
}

}  // namespace
}  // namespace taxlib_test
