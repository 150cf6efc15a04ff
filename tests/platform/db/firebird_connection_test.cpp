// The Firebird driver against a fresh embedded copy of the host database.
#include "platform/db/firebird/firebird_connection.h"

#include <gtest/gtest.h>

#include "tests/testlib/test_database.h"

namespace {

using platform::db::DatabaseError;
using platform::db::Decimal;
using platform::db::FieldNotFound;
using platform::db::FieldType;
using platform::db::FirebirdConnection;
using platform::db::Param;

// Each test gets its own TestDatabase and a connection to it. The connection is opened in a member
// initializer, and db is declared first, so db already exists when connect() runs.
class FirebirdTest : public ::testing::Test {
 protected:
  testlib::TestDatabase db;
  std::unique_ptr<platform::db::Connection> conn = db.connect();

  // Returns the first column of the first row as text, or "<eof>" when there is no row. This keeps
  // an empty result apart from a null, because asString turns a null into an empty string.
  std::string scalar(const std::string& sql) {
    auto q = conn->openQuery(sql);
    return q->eof() ? "<eof>" : q->field(0).asString();
  }
};

TEST_F(FirebirdTest, TextPassesByteForByteInWindows1252) {
  // Seed text was written as UTF-8 and stored as WIN1252: it arrives as single bytes.
  EXPECT_EQ(scalar("select nome from clientes where codcli = 1"), "Com\xE9rcio \xC1vila Ltda");

  // Collects each byte from space to 0xFF except a few listed values and the single quote. The
  // quote is left out because part of this text is spliced between quotes into the SQL below.
  std::string all;
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D && c != '\'') all += char(c);
  // The four 60-byte slices go into four rows: the first as a literal inside the SQL text, the
  // rest as bound parameters. Joining the rows in key order must give the whole string back, so
  // both paths have to carry every byte unchanged.
  conn->execute("insert into lojas (codloja, nome) values (90, '" + all.substr(0, 60) + "')");
  conn->openQuery("insert into lojas (codloja, nome) values (?, ?)",
                  {Param{std::int64_t(91)}, Param{all.substr(60, 60)}});
  conn->openQuery("insert into lojas (codloja, nome) values (?, ?)",
                  {Param{std::int64_t(92)}, Param{all.substr(120, 60)}});
  conn->openQuery("insert into lojas (codloja, nome) values (?, ?)",
                  {Param{std::int64_t(93)}, Param{all.substr(180)}});
  std::string back;
  for (auto q = conn->openQuery("select nome from lojas where codloja >= 90 order by codloja"); !q->eof();
       q->next())
    back += q->field(0).asString();
  EXPECT_EQ(back, all);
}

TEST_F(FirebirdTest, NumericIsExactAndShownWithDecimalComma) {
  // literal is the value as SQL text, exact is the same value as a Decimal (unscaled digits,
  // scale), and text is what asString must show. For example 122.2155 is 1222155 at scale 4, and
  // 3500 is 35000000 at scale 4, shown as 3500 because the zero fraction is dropped.
  struct Case {
    const char* literal;
    Decimal exact;
    const char* text;
  } cases[] = {
      {"122.2155", {1222155, 4}, "122,2155"},
      {"3500", {35000000, 4}, "3500"},
      {"12.345", {123450, 4}, "12,345"},
      {"1.5", {15000, 4}, "1,5"},
      {"-0.0001", {-1, 4}, "-0,0001"},
      {"0", {0, 4}, "0"},
      {"99999999999.9999", {999999999999999, 4}, "99999999999,9999"},
      {"0.1", {1000, 4}, "0,1"},
  };
  // Each case inserts two rows with consecutive keys, the literal first and the bound Decimal
  // second, so reading in numitem order yields each case twice.
  int key = 100;
  for (const auto& c : cases) {
    conn->execute("insert into ositenspro (codos, numitem, valortotal) values (9, " + std::to_string(key++) +
                  ", " + c.literal + ")");
    conn->openQuery("insert into ositenspro (codos, numitem, valortotal) values (9, ?, ?)",
                    {Param{std::int64_t(key++)}, Param{c.exact}});
  }
  auto q = conn->openQuery("select valortotal from ositenspro where codos = 9 order by numitem");
  for (const auto& c : cases) {
    // Both rows of a case must read back the same, so a literal and a parameter reach the column
    // alike.
    for (int twice = 0; twice < 2; ++twice) {
      ASSERT_FALSE(q->eof()) << c.literal;
      const auto& f = q->field(0);
      EXPECT_EQ(f.type(), FieldType::Numeric);
      EXPECT_EQ(f.scale(), 4);
      EXPECT_EQ(f.asDecimal(), c.exact) << c.literal;
      EXPECT_EQ(f.asString(), c.text) << c.literal;
      q->next();
    }
  }
  // Eight cases twice make sixteen rows, so nothing may follow them.
  EXPECT_TRUE(q->eof());
  // Sums of money stay exact: 0.1 added a thousand times is 100.
  conn->execute("delete from ositenspro where codos = 9");
  for (int i = 0; i < 1000; ++i)
    conn->openQuery("insert into ositenspro (codos, numitem, valortotal) values (9, ?, 0.1)",
                    {Param{std::int64_t(i)}});
  auto sum = conn->openQuery("select sum(valortotal) as total from ositenspro where codos = 9");
  // 1000000 at scale 4 is exactly 100, with no drift from adding 0.1 a thousand times. Both
  // spellings of the alias find the field, and asString drops the zero fraction.
  EXPECT_EQ(sum->fieldByName("TOTAL").asDecimal(), (Decimal{1000000, 4}));
  EXPECT_EQ(sum->fieldByName("total").asString(), "100");
}

TEST_F(FirebirdTest, ValuesOfEachTypeConvert) {
  // One row holds a column of each type the driver maps. The casts give the double, timestamp,
  // time, text blob and bigint columns known contents.
  auto q = conn->openQuery(
      "select o.os, o.tipo, o.codcli, o.dataemissao, o.valorfrete, o.observacao, c.nome, c.nsuframa, "
      "cast(0.1 as double precision) as d, cast(2.5 as double precision) as half, "
      "cast('2024-03-15 14:05:09' as timestamp) as ts, cast('07:08:09' as time) as t, "
      "cast('linha 1' || ascii_char(13) || ascii_char(10) || 'linha 2' as blob sub_type text) as memo, "
      "cast(123456789012 as bigint) as big "
      "from os o join clientes c on c.codcli = o.codcli where o.codos = 1");
  ASSERT_FALSE(q->eof());
  EXPECT_EQ(q->fieldByName("os").type(), FieldType::Integer);
  EXPECT_EQ(q->fieldByName("OS").asInteger(), 1001);
  EXPECT_EQ(q->fieldByName("tipo").type(), FieldType::Smallint);
  EXPECT_EQ(q->fieldByName("dataemissao").type(), FieldType::Date);
  // Dates show as day/month/year. As a double the date is a whole number, since a DATE carries no
  // time of day.
  EXPECT_EQ(q->fieldByName("dataemissao").asString(), "15/03/2024");
  EXPECT_DOUBLE_EQ(q->fieldByName("dataemissao").asDouble(), 45366.0);
  // The NUMERIC shows with a comma, reads as 25.5 as a double, and becomes 26 as an integer, so
  // asInteger rounds rather than cuts to 25.
  EXPECT_EQ(q->fieldByName("valorfrete").asString(), "25,5");
  EXPECT_DOUBLE_EQ(q->fieldByName("valorfrete").asDouble(), 25.5);
  EXPECT_EQ(q->fieldByName("valorfrete").asInteger(), 26);
  EXPECT_EQ(q->fieldByName("observacao").type(), FieldType::Text);
  // size is the declared width of the column: 250 here and 80 for nome.
  EXPECT_EQ(q->fieldByName("observacao").size(), 250);
  EXPECT_EQ(q->fieldByName("observacao").asString(), "Entrega ap\xF3s \xE0s 14h");
  EXPECT_EQ(q->fieldByName("nome").size(), 80);
  // A null field reads as an empty string and as zero instead of throwing.
  EXPECT_TRUE(q->fieldByName("nsuframa").isNull());
  EXPECT_EQ(q->fieldByName("nsuframa").asString(), "");
  EXPECT_EQ(q->fieldByName("nsuframa").asInteger(), 0);
  EXPECT_EQ(q->fieldByName("d").type(), FieldType::Double);
  EXPECT_EQ(q->fieldByName("d").asString(), "0,1");
  // The double 2.5 converts to 25 at scale 1, with no more digits than it needs.
  EXPECT_EQ(q->fieldByName("half").asDecimal(), (Decimal{25, 1}));
  EXPECT_EQ(q->fieldByName("ts").asString(), "15/03/2024 14:05:09");
  EXPECT_EQ(q->fieldByName("t").asString(), "07:08:09");
  EXPECT_EQ(q->fieldByName("memo").type(), FieldType::Memo);
  EXPECT_EQ(q->fieldByName("memo").asString(), "linha 1\r\nlinha 2");
  EXPECT_EQ(q->fieldByName("big").type(), FieldType::BigInt);
  EXPECT_EQ(q->fieldByName("big").asInteger(), 123456789012);
  // A text that is no number fails to convert with the platform's message.
  try {
    q->fieldByName("nome").asDouble();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "'Com\xE9rcio \xC1vila Ltda' is not a valid floating point value");
  }
}

TEST_F(FirebirdTest, FieldLookupIgnoresCaseAndNamesAMissingField) {
  auto q = conn->openQuery("select codcli, nome as NomeCliente from clientes where codcli = 2");
  // findField gives the address of the same Field that field(1) returns, whatever the case of the
  // alias, and nullptr for a name not in the select list. fieldByName throws FieldNotFound naming
  // the field instead.
  EXPECT_EQ(q->findField("nomecliente"), &q->field(1));
  EXPECT_EQ(q->findField("NOMECLIENTE"), &q->field(1));
  EXPECT_EQ(q->findField("uf"), nullptr);
  try {
    q->fieldByName("ValorIcms");
    FAIL();
  } catch (const FieldNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("ValorIcms"), std::string::npos);
  }
}

TEST_F(FirebirdTest, QueryWalksForwardToEndOfData) {
  auto q = conn->openQuery("select numitem from ositenspro where codos = 1 order by numitem");
  std::vector<std::int64_t> items;
  for (; !q->eof(); q->next()) items.push_back(q->field(0).asInteger());
  EXPECT_EQ(items, (std::vector<std::int64_t>{1, 2, 3, 4}));
  q->next();  // past the end stays at the end
  EXPECT_TRUE(q->eof());

  // An empty result still describes its columns, and a named field reads as null, so fields can be
  // looked up before eof is checked.
  auto empty = conn->openQuery("select * from os where os = -1");
  EXPECT_TRUE(empty->eof());
  EXPECT_GT(empty->fieldCount(), 0);
  EXPECT_TRUE(empty->fieldByName("codos").isNull());
}

TEST_F(FirebirdTest, EachStatementCommitsOnItsOwnWithoutATransaction) {
  // No transaction was started, yet a second connection sees the update at once, so the statement
  // committed by itself.
  conn->execute("update os set observacao = 'autocommit' where codos = 2");
  auto other = db.connect();
  auto q = other->openQuery("select observacao from os where codos = 2");
  EXPECT_EQ(q->field(0).asString(), "autocommit");
}

TEST_F(FirebirdTest, ExplicitTransactionCommitsOrRollsBack) {
  // Inside the transaction this connection sees its own uncommitted update. Rollback leaves the
  // column null again.
  conn->startTransaction();
  EXPECT_TRUE(conn->inTransaction());
  conn->execute("update os set observacao = 'desfeito' where codos = 2");
  EXPECT_EQ(scalar("select observacao from os where codos = 2"), "desfeito");
  conn->rollback();
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_EQ(scalar("select observacao from os where codos = 2"), "");  // null again

  conn->startTransaction();
  conn->execute("update os set observacao = 'gravado' where codos = 2");
  conn->openQuery("update os set valorfrete = ? where codos = 2", {Param{Decimal{105, 1}}});
  // A second startTransaction while one is open throws, and so does commit when none is open.
  EXPECT_THROW(conn->startTransaction(), DatabaseError);
  conn->commit();
  EXPECT_THROW(conn->commit(), DatabaseError);
  // The server builds this text, so the NUMERIC arrives in its own form, with a point and four
  // decimals, not the platform's comma form.
  EXPECT_EQ(scalar("select observacao || ' ' || valorfrete from os where codos = 2"), "gravado 10.5000");
}

TEST_F(FirebirdTest, FailedStatementLeavesConnectionUsable) {
  // Each failed statement leaves the connection working. Inside a transaction, an insert whose key
  // is taken does not undo the earlier update, and the commit keeps it.
  EXPECT_THROW(conn->execute("update tabela_que_nao_existe set x = 1"), DatabaseError);
  EXPECT_THROW(conn->openQuery("select nada from os"), DatabaseError);
  EXPECT_EQ(scalar("select count(*) from os"), "4");
  conn->startTransaction();
  conn->execute("update os set observacao = 'x' where codos = 3");
  EXPECT_THROW(conn->execute("insert into os (codos, os) values (1, 1)"), DatabaseError);  // key taken
  conn->commit();
  EXPECT_EQ(scalar("select observacao from os where codos = 3"), "x");
}

TEST_F(FirebirdTest, PreparedStatementsAreKeptBySqlText) {
  // cachedStatementCount belongs only to FirebirdConnection, hence the cast.
  auto* fb = dynamic_cast<FirebirdConnection*>(conn.get());
  ASSERT_NE(fb, nullptr);
  const std::string sql = "select descricao from produtos where codpro = ?";
  for (int i = 1; i <= 7; ++i) {
    auto q = fb->openQuery(sql, {Param{std::int64_t(i)}});
    EXPECT_FALSE(q->eof());
  }
  EXPECT_EQ(fb->cachedStatementCount(), 1u);
  // The same text open twice at once: the second runs on a statement of its own.
  auto outer = fb->openQuery("select codpro from produtos where codpro >= ? order by codpro",
                             {Param{std::int64_t(6)}});
  // The inner query opens while the outer one still has rows, and each walks its own rows: 6 then
  // 7, and 2 then 3.
  auto inner = fb->openQuery("select codpro from produtos where codpro >= ? order by codpro",
                             {Param{std::int64_t(2)}});
  EXPECT_EQ(outer->field(0).asInteger(), 6);
  EXPECT_EQ(inner->field(0).asInteger(), 2);
  outer->next();
  inner->next();
  EXPECT_EQ(outer->field(0).asInteger(), 7);
  EXPECT_EQ(inner->field(0).asInteger(), 3);
  // Too few or too many parameters for the placeholders throw, and the cached statement still
  // serves the next run.
  EXPECT_THROW(fb->openQuery(sql, {}), DatabaseError);
  EXPECT_THROW(fb->openQuery(sql, {Param{std::int64_t(1)}, Param{std::int64_t(2)}}), DatabaseError);
  EXPECT_EQ(fb->openQuery(sql, {Param{std::int64_t(4)}})->field(0).asString(), "\xD3leo lubrificante 1L");
}

TEST_F(FirebirdTest, LongTextParameterGoesIntoABlob) {
  std::string formula;
  // 5000 lines of 23 bytes make 115000 bytes, which must come back whole from the blob column.
  for (int i = 0; i < 5000; ++i) formula += "I.valor * 2 + O.frete\r\n";
  conn->openQuery("insert into expresoes (codcalc, nome, formula) values (?, ?, ?)",
                  {Param{std::int64_t(3)}, Param{std::string("C\xE1lculo")}, Param{formula}});
  // Empty Param values bind nulls, for the text column and the blob alike.
  conn->openQuery("insert into expresoes (codcalc, nome, formula) values (?, ?, ?)",
                  {Param{std::int64_t(4)}, Param{}, Param{}});
  auto q = conn->openQuery("select nome, formula from expresoes order by codcalc");
  EXPECT_EQ(q->field(0).asString(), "C\xE1lculo");
  EXPECT_EQ(q->field(1).asString(), formula);
  q->next();
  EXPECT_TRUE(q->field(0).isNull());
  EXPECT_TRUE(q->field(1).isNull());
}

TEST_F(FirebirdTest, QueryIsSafeAfterItsTransactionOrConnectionEnds) {
  conn->startTransaction();
  // The query belongs to the explicit transaction. After commit, next throws instead of reading
  // on, and the query can still be destroyed.
  auto q = conn->openQuery("select codpro from produtos order by codpro");
  EXPECT_EQ(q->field(0).asInteger(), 1);
  conn->commit();
  EXPECT_THROW(q->next(), DatabaseError);
  q.reset();

  auto cached = conn->openQuery("select codpro from produtos where codpro > ?", {Param{std::int64_t(0)}});
  auto other = db.connect();
  // Counts user attachments: two while both connections are open and one after close. This shows
  // the cached query left open did not hold the first attachment.
  const std::string attachments = "select count(*) from mon$attachments where mon$system_flag = 0";
  EXPECT_EQ(other->openQuery(attachments)->field(0).asInteger(), 2);
  auto* fb = dynamic_cast<FirebirdConnection*>(conn.get());
  fb->close();  // the open query's transaction must not keep the attachment alive
  EXPECT_EQ(other->openQuery(attachments)->field(0).asInteger(), 1);
  EXPECT_FALSE(conn->connected());
  // After close, the open query and any new query both throw.
  EXPECT_THROW(cached->next(), DatabaseError);
  cached.reset();
  EXPECT_THROW(conn->openQuery("select 1 from rdb$database"), DatabaseError);
}

}  // namespace
