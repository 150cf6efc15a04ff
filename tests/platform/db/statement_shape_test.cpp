// Splitting update texts into a shape and the literal values that can be bound in its place.
#include "platform/db/statement_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::db::shapeOfUpdate;

// A literal as kind, role and text: "NA:12.5" is a number assigned, "SA:x" a string assigned,
// "NC:-3" a number compared.
std::vector<std::string> described(const platform::db::StatementShape& shape) {
  std::vector<std::string> out;
  for (const auto& l : shape.literals)
    out.push_back(std::string(1, static_cast<char>(l.kind)) + static_cast<char>(l.role) + ":" + l.text);
  return out;
}

struct Case {
  const char* text;
  const char* shape;  // null: no shape
  std::vector<std::string> literals;
};

}  // namespace

TEST(StatementShape, LiteralsTakenOutAndLeftIn) {
  const Case cases[] = {
      {"update ositenspro set valortotal = 123.45 , codcalc = 10 ,\r\n aliqicms = -0.5\r\n"
       " where codos = 100 and numitem = 7",
       "update ositenspro set valortotal = ? , codcalc = ? ,\r\n aliqicms = ?\r\n"
       " where codos = ? and numitem = ?",
       {"NA:123.45", "NA:10", "NA:-0.5", "NC:100", "NC:7"}},
      {"UPDATE os SET observacao = 'D''\xC1vila, 2', codcalc=3 WHERE os=1001",
       "UPDATE os SET observacao = ?, codcalc=? WHERE os=?",
       {"SA:D'\xC1vila, 2", "NA:3", "NC:1001"}},
      // Strings in comparisons keep their literal: their type and collation decide the comparison.
      {"update os set observacao = '' where observacao = 'x' or os <> 5",
       "update os set observacao = ? where observacao = 'x' or os <> ?",
       {"SA:", "NC:5"}},
      // Only the whole side of an operator: expressions, functions and signs apart keep theirs.
      {"update os set valortotal = 2 * 3, valoripi = 5 + 1, codcalc = - 5, valoricms = coalesce(1, 2) "
       "where os = 1001 + 0",
       "update os set valortotal = 2 * 3, valoripi = 5 + 1, codcalc = - 5, valoricms = coalesce(1, 2) "
       "where os = 1001 + 0",
       {}},
      // Numbers that do not read as plain exact numerics stay.
      {"update os set valortotal = 1e5, valoripi = 5., valoricms = .5, codcalc = 0x1F, "
       "baseicms = 1234567890123456789, valordesconto = 123456789012345678 where os = 1",
       "update os set valortotal = 1e5, valoripi = 5., valoricms = .5, codcalc = 0x1F, "
       "baseicms = 1234567890123456789, valordesconto = ? where os = ?",
       {"NA:123456789012345678", "NC:1"}},
      // A second '=' in an item of the SET list, and every '=' in parentheses, compares.
      {"update os set revcons = codcalc = 1, valortotal = (select max(valortotal) from ositenspro "
       "where codos = 4), codcalc = iif(os = 2, 1, 0) where os in (select os from os where codos = 9)",
       "update os set revcons = codcalc = ?, valortotal = (select max(valortotal) from ositenspro "
       "where codos = ?), codcalc = iif(os = ?, 1, 0) where os in (select os from os where codos = ?)",
       {"NC:1", "NC:4", "NC:2", "NC:9"}},
      // After the SET list an '=' compares, so a string there stays.
      {"update os set codcalc = 1 where observacao = 'a' and os >= 3 and os<=-4",
       "update os set codcalc = ? where observacao = 'a' and os >= ? and os<=?",
       {"NA:1", "NC:3", "NC:-4"}},
      {"update os set codcalc = 1 where os = 3 rows 1",
       "update os set codcalc = ? where os = 3 rows 1",
       {"NA:1"}},
      // Not an update, or not certain: no shape.
      {"insert into os (codos) values (1)", nullptr, {}},
      {"update os set codcalc = 1 -- note\nwhere os = 2", nullptr, {}},
      {"update os set codcalc = 1 /* note */ where os = 2", nullptr, {}},
      {"update os set codcalc = --5\nwhere os = 2", nullptr, {}},
      {"update \"OS\" set codcalc = 1 where os = 2", nullptr, {}},
      {"update os set codcalc = ? where os = 2", nullptr, {}},
      {"update os set codcalc = :CODCALC where os = 2", nullptr, {}},
      {"update os set codcalc = 1 where os = 2;", nullptr, {}},
      {"update os set observacao = _win1252'x' where os = 2", nullptr, {}},
      {"update os set observacao = q'{it's}' where os = 2", nullptr, {}},
      {"update os set observacao = 'open where os = 2", nullptr, {}},
      {"update os set codcalc = (1 where os = 2", nullptr, {}},
      {"update os set codcalc = 1) where os = 2", nullptr, {}},
      {"update os set observa\xE7\xE3o = 'x' where os = 2", nullptr, {}},
      {"", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto shape = shapeOfUpdate(c.text);
    if (c.shape == nullptr) {
      EXPECT_FALSE(shape.has_value());
      continue;
    }
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->text, c.shape);
    EXPECT_EQ(described(*shape), c.literals);
  }
}

TEST(StatementShape, NumbersKeepTheirExactValueAndScale) {
  const auto shape = shapeOfUpdate("update t set a = 0012.3400, b = -7, c = 0.0001, d = -999999999999999999");
  ASSERT_TRUE(shape.has_value());
  ASSERT_EQ(shape->literals.size(), 4u);
  EXPECT_EQ(shape->literals[0].number, (platform::db::Decimal{123400, 4}));
  EXPECT_EQ(shape->literals[1].number, (platform::db::Decimal{-7, 0}));
  EXPECT_EQ(shape->literals[2].number, (platform::db::Decimal{1, 4}));
  EXPECT_EQ(shape->literals[3].number, (platform::db::Decimal{-999999999999999999, 0}));
}

TEST(StatementShape, KeyTellsKindsApart) {
  const auto number = shapeOfUpdate("update os set observacao = 5 where os = 1");
  const auto string = shapeOfUpdate("update os set observacao = '5' where os = 2");
  const auto other = shapeOfUpdate("update os set observacao = 7 where os = 3");
  ASSERT_TRUE(number && string && other);
  EXPECT_EQ(number->text, string->text);
  EXPECT_NE(number->key(), string->key());
  EXPECT_EQ(number->key(), other->key());
}
