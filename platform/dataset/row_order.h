#pragma once
// The order of a client dataset's index: how two values of a field compare, and the stable sort of
// rows by index keys.

#include <vector>

#include "platform/dataset/field.h"
#include "platform/dataset/row_list.h"

namespace platform::dataset {

struct SortKey {
  int field = 0;
  bool descending = false;
  bool operator==(const SortKey&) const = default;
};

// Nulls first, numbers by value, texts in word order (compareText). <0, 0 or >0.
int compareValues(const Value& a, const Value& b);
// By the keys in turn; a descending key reverses its comparison. 0 when all keys are equal.
int compareRows(const std::vector<FieldDef>& defs, const std::vector<SortKey>& keys, const Row& a,
                const Row& b);
// Sorts rows by the keys; rows with equal keys keep the order they are given in.
void sortRows(std::vector<Row*>& rows, const std::vector<FieldDef>& defs, const std::vector<SortKey>& keys);

}  // namespace platform::dataset
