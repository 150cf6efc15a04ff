#pragma once
// Rows of datasets and of tables as texts, to compare them with a table of expected rows.

#include <string>
#include <vector>

#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"

namespace testlib {

using Rows = std::vector<std::vector<std::string>>;

// Every row in the dataset's current order, each field as text (null: empty).
Rows rowsOf(platform::dataset::ClientDataSet& ds);
// Appends rows, each value assigned as text to the field of the same position.
void appendRows(platform::dataset::ClientDataSet& ds, const Rows& rows);
// The rows of a select in the order the server returns them.
Rows serverRows(platform::db::Connection& connection, const std::string& sql);

Rows reversed(Rows rows);
Rows sorted(Rows rows);

}  // namespace testlib
