// The ODBC driver, run for real through the SQLite3 ODBC driver on a file of its own per test.
#include "platform/db/odbc/odbc_connection.h"

#include <gtest/gtest.h>

#include "tests/testlib/temp_folder.h"

namespace {

using platform::db::DatabaseError;
using platform::db::Decimal;
using platform::db::FieldNotFound;
using platform::db::FieldType;
using platform::db::OdbcConnection;
using platform::db::Param;

class OdbcTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order: folder, then path, then this body, which uses path.
  // Each test starts with the same two rows in a file of its own.
  OdbcTest() {
    // The SQLite driver takes no braced values; a temporary path holds no separator.
    conn = std::make_unique<OdbcConnection>("Driver=SQLite3;Database=" + path);
    conn->execute(
        "create table produtos (codpro integer primary key, codigo varchar(20), descricao varchar(160), "
        "preco numeric(15,4), peso double precision, observacao text, cadastro date)");
    // The byte escapes go into the SQL text as single bytes, and the tests expect them back
    // unchanged.
    conn->execute(
        "insert into produtos values (1, 'NB-1001', 'Notebook A\xE7\xE3o', 3500.0000, 2.5, 'linha 1\r\nlinha "
        "2', "
        "'2024-03-15')");
    conn->execute("insert into produtos values (2, 'MED-2002', 'Analg\xE9sico', 12.345, 0.1, null, null)");
  }

  testlib::TempFolder folder;
  std::string path = folder.path() + "produtos.db";
  std::unique_ptr<OdbcConnection> conn;
};

TEST_F(OdbcTest, ReadsEachTypeAsThePlatformShowsIt) {
  auto q = conn->openQuery("select * from produtos order by codpro");
  ASSERT_FALSE(q->eof());
  EXPECT_EQ(q->fieldByName("CODPRO").asInteger(), 1);
  EXPECT_EQ(q->fieldByName("descricao").type(), FieldType::Text);
  EXPECT_EQ(q->fieldByName("descricao").size(), 160);
  EXPECT_EQ(q->fieldByName("descricao").asString(), "Notebook A\xE7\xE3o");
  // SQLite keeps NUMERIC columns as floating point, and its driver says so.
  EXPECT_EQ(q->fieldByName("preco").type(), FieldType::Double);
  // 3500.0000 comes back as 3500 at scale 0 and 12.345 as 12345 at scale 3, so a converted double
  // keeps only the scale it needs.
  EXPECT_EQ(q->fieldByName("preco").asDecimal(), (Decimal{3500, 0}));
  EXPECT_EQ(q->fieldByName("preco").asString(), "3500");
  EXPECT_EQ(q->fieldByName("peso").type(), FieldType::Double);
  EXPECT_EQ(q->fieldByName("peso").asString(), "2,5");
  EXPECT_EQ(q->fieldByName("observacao").type(), FieldType::Memo);
  EXPECT_EQ(q->fieldByName("observacao").asString(), "linha 1\r\nlinha 2");
  EXPECT_EQ(q->fieldByName("cadastro").asString(), "15/03/2024");
  q->next();
  EXPECT_EQ(q->fieldByName("preco").asDecimal(), (Decimal{12345, 3}));
  EXPECT_EQ(q->fieldByName("preco").asString(), "12,345");
  EXPECT_EQ(q->fieldByName("peso").asString(), "0,1");
  EXPECT_TRUE(q->fieldByName("observacao").isNull());
  EXPECT_EQ(q->fieldByName("observacao").asString(), "");
  EXPECT_THROW(q->fieldByName("ValorIcms"), FieldNotFound);
  q->next();
  EXPECT_TRUE(q->eof());

  EXPECT_TRUE(conn->openQuery("select * from produtos where codpro = -1")->eof());
}

TEST_F(OdbcTest, TextPassesByteForByte) {
  std::string all;
  // Each byte from space up except the quote, which would end the literal in the second insert.
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c != '\'') all += char(c);
  // Row 3 binds the text and row 4 carries it in the SQL text; both must read back byte for byte.
  conn->openQuery("insert into produtos (codpro, observacao) values (?, ?)",
                  {Param{std::int64_t(3)}, Param{all}});
  conn->execute("insert into produtos (codpro, observacao) values (4, '" + all + "')");
  auto q = conn->openQuery("select observacao from produtos where codpro >= 3 order by codpro");
  EXPECT_EQ(q->field(0).asString(), all);
  q->next();
  EXPECT_EQ(q->field(0).asString(), all);
}

TEST_F(OdbcTest, ParametersOfEachKindAndTheStatementCache) {
  const std::string insert = "insert into produtos (codpro, codigo, preco, peso) values (?, ?, ?, ?)";
  conn->openQuery(insert, {Param{std::int64_t(10)}, Param{std::string("X-10")}, Param{Decimal{12345678, 4}},
                           Param{0.25}});
  // Empty Params bind nulls. Both inserts share one text, so the cache holds one statement.
  conn->openQuery(insert, {Param{std::int64_t(11)}, Param{}, Param{}, Param{}});
  EXPECT_EQ(conn->cachedStatementCount(), 1u);
  auto q = conn->openQuery("select codigo, preco, peso from produtos where codpro >= ? order by codpro",
                           {Param{std::int64_t(10)}});
  EXPECT_EQ(q->field(0).asString(), "X-10");
  // 12345678 at scale 4 reads back as 1234,5678.
  EXPECT_EQ(q->field(1).asString(), "1234,5678");
  EXPECT_DOUBLE_EQ(q->field(2).asDouble(), 0.25);
  q->next();
  EXPECT_TRUE(q->field(0).isNull());
  EXPECT_TRUE(q->field(1).isNull());
  // Too few parameters for the cached insert throw.
  EXPECT_THROW(conn->openQuery(insert, {Param{std::int64_t(12)}}), DatabaseError);
}

TEST_F(OdbcTest, TransactionsAndFailures) {
  conn->startTransaction();
  conn->execute("delete from produtos");
  // The rollback restores the deleted rows, so the count stays 2.
  conn->rollback();
  EXPECT_EQ(conn->openQuery("select count(*) from produtos")->field(0).asInteger(), 2);

  conn->startTransaction();
  EXPECT_THROW(conn->startTransaction(), DatabaseError);
  conn->execute("update produtos set codigo = 'novo' where codpro = 2");
  conn->commit();
  EXPECT_THROW(conn->rollback(), DatabaseError);
  // A second connection to the same file reads the committed value.
  OdbcConnection other("Driver=SQLite3;Database=" + path);
  EXPECT_EQ(other.openQuery("select codigo from produtos where codpro = 2")->field(0).asString(), "novo");

  EXPECT_THROW(conn->execute("update tabela_inexistente set x = 1"), DatabaseError);
  EXPECT_THROW(conn->openQuery("select nada from produtos"), DatabaseError);
  // The failed statements left the connection usable and the rows unchanged.
  EXPECT_EQ(conn->openQuery("select count(*) from produtos")->field(0).asInteger(), 2);
}

TEST_F(OdbcTest, QueryIsSafeAfterItsTransactionOrConnectionEnds) {
  conn->startTransaction();
  auto q = conn->openQuery("select codpro from produtos order by codpro");
  conn->commit();
  // A query whose transaction committed throws on next. A query still open when the connection
  // closes throws too, and both can still be destroyed.
  EXPECT_THROW(q->next(), DatabaseError);
  q.reset();
  auto open = conn->openQuery("select codpro from produtos where codpro > ?", {Param{std::int64_t(0)}});
  conn->close();
  EXPECT_FALSE(conn->connected());
  EXPECT_THROW(open->next(), DatabaseError);
  open.reset();
  // A closed connection refuses new queries.
  EXPECT_THROW(conn->openQuery("select 1"), DatabaseError);
}

TEST(OdbcConnect, FailureCarriesTheDriversText) {
  try {
    // Only a non-empty message is checked, since the wording comes from the driver.
    OdbcConnection c("Driver={Driver que nao existe};Database=x");
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
}

TEST(OdbcConnect, BracedValuesCannotEndTheirAttribute) {
  // The value is wrapped in braces and each closing brace inside it is doubled. This keeps the
  // semicolon and PWD=x part of the value instead of starting a new attribute. An empty value
  // becomes {}.
  EXPECT_EQ(platform::db::odbcBraced("se}nha;PWD=x"), "{se}}nha;PWD=x}");
  EXPECT_EQ(platform::db::odbcBraced(""), "{}");
}

}  // namespace
