#include "platform/dataset/row_list.h"

#include <cmath>

namespace platform::dataset {
namespace {

constexpr int kLabelBits = 62;
constexpr std::uint64_t kLabelEnd = std::uint64_t{1} << kLabelBits;  // labels lie in [1, kLabelEnd)

// How many rows a label range of 2^bits may hold before it counts as crowded: (2 / 1.5)^bits. The
// wider the range, the sparser it must be, which keeps the relabelling amortized O(log n).
double capacityOf(int bits) {
  return std::pow(4.0 / 3.0, bits);
}

}  // namespace

void RowList::assign(std::vector<std::unique_ptr<Row>> rows) {
  clear();
  const std::uint64_t step = kLabelEnd / (rows.size() + 1);
  Row* previous = nullptr;
  for (auto& owned : rows) {
    Row* row = owned.release();
    row->id = ++lastId_;
    row->before = previous;
    row->after = nullptr;
    row->label = previous ? previous->label + step : step;
    (previous ? previous->after : first_) = row;
    previous = row;
  }
  last_ = previous;
  size_ = rows.size();
}

Row* RowList::insertBefore(std::unique_ptr<Row> owned, Row* before) {
  Row* row = owned.release();
  row->id = ++lastId_;
  Row* previous = before ? before->before : last_;
  row->before = previous;
  row->after = before;
  (previous ? previous->after : first_) = row;
  (before ? before->before : last_) = row;
  ++size_;

  const std::uint64_t low = previous ? previous->label : 0;
  const std::uint64_t high = before ? before->label : kLabelEnd;
  if (high - low >= 2)
    row->label = low + (high - low) / 2;
  else
    relabelAround(row, low);
  return row;
}

// Spreads the labels of the smallest aligned range around `row` that is sparse enough.
void RowList::relabelAround(Row* row, std::uint64_t low) {
  Row* from = row;
  Row* to = row;
  std::size_t count = 1;
  for (int bits = 1; bits <= kLabelBits; ++bits) {
    const std::uint64_t width = std::uint64_t{1} << bits;
    const std::uint64_t base = low & ~(width - 1);
    while (from->before && from->before->label >= base) {
      from = from->before;
      ++count;
    }
    while (to->after && to->after->label < base + width) {
      to = to->after;
      ++count;
    }
    const std::uint64_t step = width / count;
    if (step >= 2 && (static_cast<double>(count) <= capacityOf(bits) || bits == kLabelBits)) {
      std::uint64_t label = base + step / 2;
      for (Row* r = from;; r = r->after) {
        r->label = label;
        label += step;
        if (r == to) break;
      }
      return;
    }
  }
}

void RowList::erase(Row* row) {
  (row->before ? row->before->after : first_) = row->after;
  (row->after ? row->after->before : last_) = row->before;
  --size_;
  delete row;
}

void RowList::clear() {
  for (Row* row = first_; row != nullptr;) {
    Row* after = row->after;
    delete row;
    row = after;
  }
  first_ = last_ = nullptr;
  size_ = 0;
}

}  // namespace platform::dataset
