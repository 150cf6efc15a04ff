// CalculaICMSSUBST through the built library, loaded with dlopen, on a fresh embedded database:
// the amount of each branch and case, and how many queries the call runs.

#include <gtest/gtest.h>

#include "tests/taxlib/counting_connection.h"
#include "tests/taxlib/talvira_library.h"
#include "tests/taxlib/tax_data.h"
#include "tests/testlib/test_database.h"

namespace taxlib_test {
namespace {

// One row of the table: a label for the trace, the arguments, the amount the call must give and
// how many queries it must open; D cases open 5, A and B open 6, C opens 5 or 6.
struct Case {
  const char* what;
  Call call;
  double expected;
  int queries;
};

// See tax_data.h for the rows behind the codes.
const Case kCases[] = {
    // Other products: the raw amount and the product's own rate.
    {"D resale, legal entity, other state: 0.18 x 140 - 12", {101, 101, 101, 1}, 13.2, 5},
    {"D own consumption (0): 0.18 x 100 - 12", {101, 101, 101, 0}, 6, 5},
    {"D own consumption (2)", {101, 101, 101, 2}, 6, 5},
    {"D natural person", {101, 101, 102, 1}, 0, 5},
    {"D same state", {101, 101, 103, 1}, 0, 5},
    {"D public body", {101, 101, 104, 1}, 0, 5},
    {"D public body not informed", {101, 101, 115, 1}, 13.2, 5},
    {"D rate 0", {102, 101, 101, 1}, 0, 5},
    {"D rate null", {103, 101, 101, 1}, 0, 5},
    {"D every flag null", {150, 101, 101, 1}, 0, 5},
    {"D ignores percentage and additional amount", {101, 101, 101, 1, 110, 5, 10}, 14.52, 5},
    // Imported products.
    {"A resale: 0.18 x 130 - 0.04 x 100", {111, 101, 105, 1}, 19.4, 6},
    {"A with percentage and additional amount", {111, 101, 105, 1, 110, 5, 10}, 22.71, 6},
    {"A own consumption", {111, 101, 105, 0}, 0, 6},
    {"A IPI in the base deducts from the gross base", {112, 101, 105, 1, 110, 0, 10}, 21.34, 6},
    {"A without UFPROD row", {113, 101, 105, 1}, 0, 6},
    {"A with null UFPROD rate", {114, 101, 105, 1}, 0, 6},
    {"A simplified store", {111, 102, 105, 1, 110, 0, 10}, 25.74, 6},
    {"A simplified store, own operation state", {111, 102, 107, 1, 110, 0, 10}, 13.74, 6},
    {"A simplified store, IPI first", {112, 102, 107, 1, 110, 0, 10}, 25.74, 6},
    {"A simplified store, own consumption", {111, 102, 105, 0}, 0, 6},
    {"A simplified store, without rate", {113, 102, 105, 1}, 0, 6},
    {"A before petroleum", {141, 101, 105, 1}, 19.4, 6},
    // Petroleum derivatives.
    {"B other state, own consumption: 100 / 0.75 - 100", {121, 101, 106, 0}, 100 / 0.75 - 100, 6},
    {"B other state, resale: 120 / 0.75 - 120", {121, 101, 106, 1}, 40, 6},
    {"B other state, resale, on the net base", {121, 101, 106, 1, 110, 5, 10}, 42, 6},
    {"B same state, resale: 125 / 0.8 - 12 - 125", {121, 101, 103, 1}, 19.25, 6},
    {"B same state, resale, on the gross base", {121, 101, 103, 1, 110, 5, 10}, 23.3375, 6},
    {"B same state, own consumption", {121, 101, 103, 0}, 0, 6},
    // Surgical articles.
    {"C CST 060, same state, resale", {131, 101, 103, 1}, 10, 6},
    {"C CST between blanks", {132, 101, 103, 1}, 10, 6},
    {"C CST 60", {133, 101, 103, 1}, 0, 5},
    {"C other state with own operation, even own consumption", {131, 101, 107, 0}, 12.3, 6},
    {"C other state without own operation", {131, 101, 101, 1}, 0, 5},
    {"C same state, own consumption", {131, 101, 103, 0}, 0, 5},
    // Which state: compared byte for byte, loaded upper-cased.
    {"customer state with a trailing blank is another state", {101, 101, 116, 1}, 16, 5},
    {"customer state in lower case is another state, loaded as SP", {101, 101, 110, 1}, 16, 5},
    {"state stored in lower case is found", {101, 101, 111, 1}, 13.2, 5},
    {"state holding a quote", {101, 101, 112, 1}, 13.2, 5},
    {"state missing from uf: rates 0", {101, 101, 114, 1}, 0, 5},
    // Waiver.
    {"waiver: missing product, store and customer", {999, 999, 999, 1, 100, 0, 0, 1}, 0, 5},
    {"waiver: store without state", {101, 103, 101, 1, 100, 0, 0, 1}, 13.2, 5},
};

// Each test gets a fresh embedded database with the tax rows, and one connection to it wrapped for
// counting.
class CalculaCases : public testing::Test {
 protected:
  void SetUp() override {
    AddTaxData(database_);
    real_ = database_.connect();
    // The wrapper keeps a reference to *real_; members are destroyed in reverse order of
    // declaration, so connection_ goes before real_, and real_ before database_.
    connection_ = std::make_unique<CountingConnection>(*real_);
  }

  testlib::TestDatabase database_;
  std::unique_ptr<platform::db::Connection> real_;
  std::unique_ptr<CountingConnection> connection_;
};

TEST_F(CalculaCases, AmountAndQueriesOfEachCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Clears only the per-call counters; the open dataset count is a live tally of queries and
    // must already be back at 0 from the previous case.
    connection_->reset();
    double result = -1;
    // Any check the library shows outside a Qt host is written to stderr, so for a case that gives
    // an amount the captured text must stay empty.
    const std::string dialogs = StderrOf([&] { result = Calcula(*connection_, c.call); });
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 0.18 x 140 - 12 matches 13.2 even
    // if the double arithmetic lands slightly off.
    EXPECT_DOUBLE_EQ(result, c.expected);
    EXPECT_EQ(connection_->queriesOpened(), c.queries);
    EXPECT_EQ(connection_->openDatasets(), 0);
    // execute, startTransaction, commit and rollback all count here; the library must call none of
    // them.
    EXPECT_EQ(connection_->stateChanges(), 0);
    EXPECT_EQ(dialogs, "");
  }
  // Checked on the real connection itself as well, once every case has run.
  EXPECT_FALSE(real_->inTransaction());
}

// Exact EXPECT_EQ here, unlike the table, so any rounding inside the library would change these
// doubles and fail.
TEST_F(CalculaCases, NothingIsRounded) {
  // 110 with 10% inside is 99.99999999999999 without it; the amounts keep every digit.
  EXPECT_EQ(Calcula(*connection_, {121, 101, 106, 0}), 100 / 0.75 - 100);
  // 21.339999999999996 rather than 21.34: the unrounded arithmetic's own result, a different
  // double from the literal 21.34.
  EXPECT_EQ(Calcula(*connection_, {112, 101, 105, 1, 110, 0, 10}), 21.339999999999996);
}

}  // namespace
}  // namespace taxlib_test
