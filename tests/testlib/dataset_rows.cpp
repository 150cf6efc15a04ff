/*
 * Turns the rows of a client dataset or a server query into vectors of texts, one per field
 * through asString, and writes such rows back into a dataset through setString, so tests can
 * compare whole tables as plain values.
 */
#include "tests/testlib/dataset_rows.h"

#include <algorithm>

namespace testlib {

Rows rowsOf(platform::dataset::ClientDataSet& ds) {
  Rows rows;
  // Starts from first(), so the cursor is left past the last row.
  for (ds.first(); !ds.eof(); ds.next()) {
    rows.emplace_back();
    for (int i = 0; i < ds.fieldCount(); ++i) rows.back().push_back(ds.field(i).asString());
  }
  return rows;
}

void appendRows(platform::dataset::ClientDataSet& ds, const Rows& rows) {
  for (const auto& row : rows) {
    ds.append();
    // A row with fewer cells than the dataset has fields leaves the remaining fields as append()
    // set them.
    for (std::size_t i = 0; i < row.size(); ++i) ds.field(static_cast<int>(i)).setString(row[i]);
    ds.post();
  }
}

Rows serverRows(platform::db::Connection& connection, const std::string& sql) {
  Rows rows;
  for (auto query = connection.openQuery(sql); !query->eof(); query->next()) {
    rows.emplace_back();
    for (int i = 0; i < query->fieldCount(); ++i) rows.back().push_back(query->field(i).asString());
  }
  return rows;
}

Rows reversed(Rows rows) {
  std::reverse(rows.begin(), rows.end());
  return rows;
}

Rows sorted(Rows rows) {
  // Sorts lexically by cells in order; order-free comparisons need both sides sorted.
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace testlib
