#pragma once
// Shared helpers of the rule set tests: rows of datasets and of tables as texts.

#include <string>
#include <vector>

#include "configurator/rules/rule_set.h"

namespace configurator::testing {

using Rows = std::vector<std::vector<std::string>>;

// Every row in the dataset's current order, each field as text (null: empty).
Rows rowsOf(platform::dataset::ClientDataSet& ds);
// Appends rows, each value assigned as text to the field of the same position.
void appendRows(platform::dataset::ClientDataSet& ds, const Rows& rows);
// The rows of a select in the order the server returns them.
Rows serverRows(platform::db::Connection& connection, const std::string& sql);

Rows reversed(Rows rows);
Rows sorted(Rows rows);

// "NFREGRAS" or "NFREGRASSERV" and the like.
std::string table(RuleKind kind, const std::string& productName);

// A rule set with awkward content: quotes, line breaks, Windows-1252 letters, empty numbers.
void fillSample(RuleSet& rules);

}  // namespace configurator::testing
