#pragma once
// The large orders the batch-run benchmarks calculate, and the rule set they calculate them with: 20
// decisions, 10 item expressions per calculation code and 5 totalizers.

#include "tests/testlib/large_order.h"
#include "tests/testlib/test_database.h"

// Stores the rule set (with the demo rules' SQL texts, which fit the host schema).
void storeBenchRules(const testlib::TestDatabase& db);
