#pragma once
// The large orders the batch-run benchmarks calculate, and the rule set they calculate them with: 20
// decisions, 10 item expressions per calculation code and 5 totalizers.

#include "tests/testlib/test_database.h"

// Stores the rule set (with the demo rules' SQL texts, which fit the host schema).
void storeBenchRules(const testlib::TestDatabase& db);

// Inserts order `number` (key `codos`) with that many product items, in one transaction.
void insertOrder(const testlib::TestDatabase& db, int codos, int number, int items);
