// The per-test host database: a fresh copy each time, scripts run statement by statement.
#include "tests/testlib/test_database.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(TestDatabase, RunsScriptsAndKeepsCopiesApart) {
  std::string path;
  {
    testlib::TestDatabase a;
    testlib::TestDatabase b;
    path = a.path();
    EXPECT_NE(a.path(), b.path());
    // The quoted value holds a semicolon and a '--'. The test expects it stored whole, so neither
    // ends the statement. The CRLF, the blank line and the final statement with no semicolon are
    // all accepted.
    a.run(
        "insert into nfregras (codregra, descricao, sqlmestre)\n"
        "  values (1, 'Regras NotaFiscal OS', 'select * from os; -- ; no fim');\r\n"
        "\n"
        "update configinterno set ISREGRANFESPECIFICA = 1;\n"
        "delete from ositensser");
    auto ca = a.connect();
    auto q = ca->openQuery("select sqlmestre from nfregras");
    EXPECT_EQ(q->field(0).asString(), "select * from os; -- ; no fim");
    EXPECT_EQ(ca->openQuery("select count(*) from ositensser")->field(0).asInteger(), 0);
    auto cb = b.connect();
    // b still has its three seeded ositensser rows, so a's delete stayed in a's copy.
    EXPECT_EQ(cb->openQuery("select count(*) from ositensser")->field(0).asInteger(), 3);
    EXPECT_TRUE(cb->openQuery("select * from nfregras")->eof());
    // A statement that fails makes run raise DatabaseError.
    EXPECT_THROW(a.run("insert into tabela_inexistente values (1);"), platform::db::DatabaseError);
  }
  // Leaving the scope deletes the copy's file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
