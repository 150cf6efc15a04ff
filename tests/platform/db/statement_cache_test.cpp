// The prepared statements a session keeps: one per text, the least recently used one dropped first.
#include "platform/db/statement_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct FakeStatement {
  std::string sql;
  bool inUse = false;
};

class StatementCacheTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeStatement> take(const std::string& sql) {
    return cache.take(sql, [&] {
      ++prepared;
      return std::make_shared<FakeStatement>(FakeStatement{sql});
    });
  }
  platform::db::StatementCache<FakeStatement> cache{2};
  int prepared = 0;
};

}  // namespace

TEST_F(StatementCacheTest, ATextRunAgainIsNotPreparedAgain) {
  const auto first = take("a");
  EXPECT_EQ(take("a"), first);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(cache.size(), 1u);
}

// While a query runs on the kept statement, the same text gets a statement of its own, which the
// cache does not keep in place of the running one.
TEST_F(StatementCacheTest, ATextRunningInAnOpenQueryGetsAStatementOfItsOwn) {
  const auto running = take("a");
  running->inUse = true;
  const auto second = take("a");
  EXPECT_NE(second, running);
  EXPECT_EQ(cache.size(), 1u);
  running->inUse = false;
  EXPECT_EQ(take("a"), running);
  EXPECT_EQ(prepared, 2);
}

TEST_F(StatementCacheTest, TheLeastRecentlyUsedGoesWhenFull) {
  const auto a = take("a");
  take("b");
  take("a");  // b is now the least recently used
  take("c");
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(take("a"), a);
  EXPECT_EQ(prepared, 3);
  take("b");  // dropped, prepared again; c goes
  EXPECT_EQ(prepared, 4);
  take("c");
  EXPECT_EQ(prepared, 5);
  // A statement the cache dropped lives on with the query that holds it.
  EXPECT_EQ(a->sql, "a");
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(a->sql, "a");
}
