/*
 * Fills a test database with one order and its product items inside a single transaction. Every
 * item's values are derived from its number, so equal arguments always give equal rows.
 */
#include "tests/testlib/large_order.h"

#include <cstdint>
#include <string>

namespace testlib {

void insertOrder(const TestDatabase& db, int codos, int number, int items) {
  using platform::db::Param;
  auto connection = db.connect();
  connection->startTransaction();
  connection->execute("INSERT INTO OS (CODOS, OS, TIPO, CODCLI, CODLOJA, REVCONS, VALORFRETE) VALUES (" +
                      std::to_string(codos) + ", " + std::to_string(number) + ", 2, 1, 1, 1, 80)");
  // Decimals with scale 4: {35000000, 4} stands for 3500.0000.
  static const platform::db::Decimal prices[] = {{35000000, 4}, {123450, 4}, {18999000, 4}, {425000, 4},
                                                 {87500, 4},    {899000, 4}, {50000, 4}};
  for (int n = 1; n <= items; ++n) {
    // Products cycle 2, 3, ..., 7, 1 (n = 1 gives 2, n = 7 gives 1), and each takes its price from
    // prices[product - 1]. Quantity 1 + n % 97 runs from 1 to 97, and the discount n % 11 runs
    // from 0 to 10.
    const int product = 1 + n % 7;
    connection->openQuery(
        "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODPRO, QUANTIDADE, PRECO, VALORDESCONTO) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {Param{std::int64_t(codos)}, Param{std::int64_t(n)}, Param{std::int64_t(product)},
         Param{std::int64_t(1 + n % 97)}, Param{prices[product - 1]}, Param{std::int64_t(n % 11)}});
  }
  connection->commit();
}

}  // namespace testlib
