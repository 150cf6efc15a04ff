#pragma once
// Large orders for the tests and benchmarks of the batch run.

#include "tests/testlib/test_database.h"

namespace testlib {

// Inserts order `number` (key `codos`) with that many product items, in one transaction: products
// 1 to 7 in turn, with the prices, quantities and discounts of a realistic order.
void insertOrder(const TestDatabase& db, int codos, int number, int items);

}  // namespace testlib
