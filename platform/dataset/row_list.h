#pragma once
// The rows of a client dataset in the order of the rows (the order an index falls back on), with
// insertion anywhere and an order test between two rows, both at a cost that does not grow with the
// number of rows.
//
// Each row carries an order label: a before b exactly when a's label is smaller. A new row takes
// the middle of the gap between its neighbours; when there is no gap, the labels of the smallest
// surrounding label range that is sparse enough are spread out again (amortized O(log n) rows per
// insertion).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dataset/field.h"

namespace platform::dataset {

struct Row {
  std::vector<Value> values;
  // Given when the row joins its list; no other row of that list ever gets it.
  std::uint64_t id = 0;

  // Order of the rows.
  Row* before = nullptr;
  Row* after = nullptr;
  std::uint64_t label = 0;
};

class RowList {
 public:
  RowList() = default;
  ~RowList() { clear(); }
  RowList(const RowList&) = delete;
  RowList& operator=(const RowList&) = delete;

  Row* first() const { return first_; }
  std::size_t size() const { return size_; }

  // Replaces the rows by these, in this order.
  void assign(std::vector<std::unique_ptr<Row>> rows);
  // Places a row before `before` (at the end when null) and returns it.
  Row* insertBefore(std::unique_ptr<Row> row, Row* before);
  // Unlinks and destroys a row.
  void erase(Row* row);
  void clear();

 private:
  void relabelAround(Row* row, std::uint64_t low);

  Row* first_ = nullptr;
  std::uint64_t lastId_ = 0;
  Row* last_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform::dataset
