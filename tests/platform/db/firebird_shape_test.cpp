// Statement shapes on Firebird: a text run with its literals bound leaves exactly what the same text
// run as it is leaves, or the driver declines it.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/firebird/firebird_connection.h"
#include "platform/db/statement_shape.h"
#include "tests/testlib/test_database.h"

namespace {

using platform::db::Connection;
using platform::db::DatabaseError;
using platform::db::shapeOfUpdate;

// Two rows alike; each case changes row 1 with the text as it is and row 2 through its shape.
const char* const kTable =
    "CREATE TABLE SHAPES (ID INTEGER, I INTEGER, S SMALLINT, B BIGINT, N NUMERIC(15,4), N2 NUMERIC(9,2), "
    "D DOUBLE PRECISION, F FLOAT, V VARCHAR(10), U VARCHAR(10) CHARACTER SET UTF8, "
    "NN VARCHAR(10) CHARACTER SET NONE, O VARCHAR(10) CHARACTER SET OCTETS, C CHAR(5), DT DATE, TM TIME, "
    "TS TIMESTAMP, BO BOOLEAN, BL BLOB SUB_TYPE TEXT);\n"
    "INSERT INTO SHAPES (ID, I, V) VALUES (1, 4, 'v');\n"
    "INSERT INTO SHAPES (ID, I, V) VALUES (2, 4, 'v');\n";

// Bound means the literals were bound and the statement ran. Declined means nothing ran. BothFail
// means preparing or running threw, which must happen exactly when the text run fails too.
enum class Path { Bound, Declined, BothFail };

struct Case {
  const char* column;
  const char* value;  // as written in the text
  Path path;
};

class FirebirdShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.run(kTable);
    conn = db.connect();
  }

  // How the shaped run went: Bound, Declined (nothing run) or a failure.
  Path runShaped(const std::string& text) {
    const auto shape = shapeOfUpdate(text);
    // A null shape, a null statement and a false from execute all mean the text must run as it is.
    // A throw while preparing or running counts as a failure.
    if (!shape) return Path::Declined;
    std::unique_ptr<platform::db::ShapeStatement> statement;
    try {
      statement = conn->prepareShape(*shape);
    } catch (const DatabaseError&) {
      return Path::BothFail;
    }
    if (!statement) return Path::Declined;
    try {
      return statement->execute(shape->literals) ? Path::Bound : Path::Declined;
    } catch (const DatabaseError&) {
      return Path::BothFail;
    }
  }

  bool runLiteral(const std::string& text) {
    try {
      conn->execute(text);
      return true;
    } catch (const DatabaseError&) {
      return false;
    }
  }

  // Reads one column of a row as text, with <null> for a null so that a null and an empty string
  // differ.
  std::string value(const char* column, int id) {
    auto q =
        conn->openQuery(std::string("select ") + column + " from shapes where id = " + std::to_string(id));
    return q->field(0).isNull() ? "<null>" : q->field(0).asString();
  }

  // "is not distinct from" treats two nulls as equal, so the join counts one row when the stored
  // values match. The text comparison must agree as well.
  bool rowsAlike(const char* column) {
    auto q =
        conn->openQuery(std::string("select count(*) from shapes a join shapes b on a.id = 1 and b.id = 2 "
                                    "where a.") +
                        column + " is not distinct from b." + column);
    return q->field(0).asInteger() == 1 && value(column, 1) == value(column, 2);
  }

  testlib::TestDatabase db;
  std::unique_ptr<Connection> conn;
};

}  // namespace

TEST_F(FirebirdShapeTest, BoundValuesLeaveWhatTheirLiteralsLeave) {
  // Each case gives the column, the value as written in SQL, and the expected shaped path. For
  // instance 12.5 into INTEGER is bound and must store what the literal stores, while 2147483648
  // does not fit INTEGER and both runs fail.
  const Case cases[] = {
      {"I", "12.5", Path::Bound},
      {"I", "-12.5", Path::Bound},
      {"I", "2147483648", Path::BothFail},
      {"S", "2.5", Path::Bound},
      {"S", "40000", Path::BothFail},
      {"B", "123456789012345678", Path::Bound},
      {"N", "1.23455", Path::Bound},
      {"N", "-1.23455", Path::Bound},
      {"N", "99999999999.99995", Path::Bound},
      {"N2", "0.005", Path::Bound},
      {"D", "0.1", Path::Bound},
      {"D", "123.456789012345678", Path::Bound},
      {"F", "0.1", Path::Bound},
      {"V", "12.50", Path::Bound},
      {"V", "-5", Path::Bound},
      {"V", "12345678901", Path::BothFail},
      {"V", "'abc'", Path::Bound},
      {"V", "''", Path::Bound},
      {"V", "'it''s'", Path::Bound},
      {"V", "'abcdefghijk'", Path::BothFail},
      {"V", "'abcdefghij   '", Path::Bound},
      {"V", "null", Path::Bound},
      {"U", "'\xC1vila \xE7\x80'", Path::Bound},
      {"NN", "'\xC1vila'", Path::Bound},
      {"O", "'\xC1vila'", Path::Bound},
      {"C", "'ab'", Path::Bound},
      {"N", "'12,5'", Path::BothFail},
      {"N", "'12.5'", Path::Bound},
      {"N", "' 12.5 '", Path::Bound},
      {"N", "''", Path::BothFail},
      {"I", "'7'", Path::Bound},
      {"D", "'0.1'", Path::Bound},
      {"DT", "'2024-02-29'", Path::Bound},
      {"DT", "'29.02.2024'", Path::Bound},
      {"DT", "'31.02.2024'", Path::BothFail},
      {"DT", "20240229", Path::BothFail},
      {"TS", "'2024-02-29 13:45:10.1234'", Path::Bound},
      {"TM", "'13:45'", Path::Bound},
      {"BO", "1", Path::Declined},
      {"BL", "'abc'", Path::Declined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.value);
    const std::string set = std::string("update shapes set ") + c.column + " = " + c.value;
    // Row 1 takes the text as it is and row 2 the shaped run, so both rows must end alike.
    const bool literalRan = runLiteral(set + " where id = 1");
    const Path shaped = runShaped(set + " where id = 2");
    EXPECT_EQ(shaped, c.path);
    // A declined text runs as it is.
    if (shaped == Path::Declined) runLiteral(set + " where id = 2");
    // When a case is declined, the literal run may go either way. Otherwise it must succeed
    // exactly when the shape was bound.
    if (c.path != Path::Declined) {
      EXPECT_EQ(literalRan, c.path == Path::Bound);
    }
    EXPECT_TRUE(rowsAlike(c.column)) << value(c.column, 1) << " / " << value(c.column, 2);
    // Put the rows back alike for the next case.
    conn->execute(std::string("update shapes set ") + c.column + " = null");
  }
}

TEST_F(FirebirdShapeTest, ComparedValuesAreBoundOnlyWhenTheComparedTypeHoldsThem) {
  // A statement prepared from one text is reused for texts with the same key, whose literals
  // differ only in the compared id.
  const auto shape = shapeOfUpdate("update shapes set i = 9 where id = 1");
  ASSERT_TRUE(shape);
  auto statement = conn->prepareShape(*shape);
  ASSERT_TRUE(statement);
  const struct {
    const char* id;
    bool bound;
  } cases[] = {{"2.000", true}, {"1.5", false}, {"2147483648", false}, {"-0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto text = shapeOfUpdate(std::string("update shapes set i = 9 where id = ") + c.id);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->key(), shape->key());
    EXPECT_EQ(statement->execute(text->literals), c.bound);
  }
  // 2.000 updated row 2; the declined values ran nothing.
  EXPECT_EQ(value("I", 1), "4");
  // The bound -0 matched no row, since no id is 0.
  EXPECT_EQ(value("I", 2), "9");
}

TEST_F(FirebirdShapeTest, RunsInTheOpenTransactionOrCommitsOnItsOwn) {
  const auto shape = shapeOfUpdate("update shapes set i = 5 where id = 1");
  auto statement = conn->prepareShape(*shape);
  ASSERT_TRUE(statement);
  // The shaped run joins the open transaction, so rollback undoes it. Run again with no
  // transaction, it commits by itself and a second connection sees it.
  conn->startTransaction();
  ASSERT_TRUE(statement->execute(shape->literals));
  conn->rollback();
  EXPECT_EQ(value("I", 1), "4");
  ASSERT_TRUE(statement->execute(shape->literals));
  auto other = db.connect();
  EXPECT_EQ(other->openQuery("select i from shapes where id = 1")->field(0).asString(), "5");
}

TEST_F(FirebirdShapeTest, ShapesThatCannotRunAsTheirTexts) {
  // An unknown column makes prepareShape throw, the same failure the text would meet.
  EXPECT_THROW(conn->prepareShape(*shapeOfUpdate("update shapes set nosuch = 1 where id = 1")),
               DatabaseError);
  // Returning values is not what a text run for its effect does.
  EXPECT_EQ(conn->prepareShape(*shapeOfUpdate("update shapes set i = 1 where id = 1 returning i")), nullptr);
  // Dialect 1 reads 1.5 as a double.
  conn.reset();
  // The last argument opens the file in dialect 1, where prepareShape returns nullptr for the 1.5
  // shape.
  platform::db::FirebirdConnection dialect1(db.path(), "SYSDBA", "", "", 1);
  EXPECT_EQ(dialect1.prepareShape(*shapeOfUpdate("update shapes set n = 1.5 where id = 1")), nullptr);
}
