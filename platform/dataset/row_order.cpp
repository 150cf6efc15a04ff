#include "platform/dataset/row_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/dataset/text_order.h"

namespace platform::dataset {
namespace {

// Numbers by value; a double that is not a number comes after all others, so that the order stays
// one that a sorted view can be searched by.
template <class T>
int compareNumbers(const T& x, const T& y) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
  }
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A title click sorts on one field: its values are copied out of the rows once, so that the sort
// compares plain numbers side by side in memory rather than reaching into each row.
template <class T>
struct NumberEntry {
  T value;
  Row* row;
};

// Texts are compared by a prefix held in the entry first; only equal prefixes reach the text.
struct TextEntry {
  std::uint64_t prefix;
  const std::string* text;
  Row* row;
};

// A stable radix sort on the bytes of the integers, skipping bytes that all share: codes and
// amounts of a column usually differ in one or two bytes only.
void radixSort(std::vector<NumberEntry<std::int64_t>>& entries, bool descending) {
  using Entry = NumberEntry<std::int64_t>;
  const auto keyOf = [descending](const Entry& e) {
    const std::uint64_t key = static_cast<std::uint64_t>(e.value) ^ (std::uint64_t{1} << 63);
    return descending ? ~key : key;
  };
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (const Entry& e : entries) {
    const std::uint64_t key = keyOf(e);
    for (int byte = 0; byte < 8; ++byte) ++counts[static_cast<std::size_t>(byte)][(key >> (8 * byte)) & 0xFF];
  }
  std::vector<Entry> moved(entries.size());
  for (int byte = 0; byte < 8; ++byte) {
    auto& count = counts[static_cast<std::size_t>(byte)];
    if (entries.empty() || count[(keyOf(entries[0]) >> (8 * byte)) & 0xFF] == entries.size()) continue;
    std::size_t start = 0;
    for (auto& c : count) start += std::exchange(c, start);
    for (const Entry& e : entries) moved[count[(keyOf(e) >> (8 * byte)) & 0xFF]++] = e;
    entries.swap(moved);
  }
}

// Rows whose value is null come first (last when descending), in their order; the others are
// sorted by `less` on their entries, which `entryOf` makes (false when a value has another type).
template <class Entry, class EntryOf, class Less>
bool sortOneField(std::vector<Row*>& rows, const SortKey& key, EntryOf entryOf, Less less) {
  std::vector<Row*> nulls;
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  for (Row* row : rows) {
    const Value& value = row->values[static_cast<std::size_t>(key.field)];
    if (std::holds_alternative<std::monostate>(value))
      nulls.push_back(row);
    else if (!entryOf(value, row, entries))
      return false;
  }
  if constexpr (std::is_same_v<Entry, NumberEntry<std::int64_t>>)
    radixSort(entries, key.descending);
  else if (key.descending)
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return less(b, a); });
  else
    std::stable_sort(entries.begin(), entries.end(), less);
  auto out = rows.begin();
  if (!key.descending) out = std::copy(nulls.begin(), nulls.end(), out);
  for (const Entry& entry : entries) *out++ = entry.row;
  if (key.descending) std::copy(nulls.begin(), nulls.end(), out);
  return true;
}

template <class T>
bool sortByNumber(std::vector<Row*>& rows, const SortKey& key) {
  return sortOneField<NumberEntry<T>>(
      rows, key,
      [](const Value& value, Row* row, std::vector<NumberEntry<T>>& entries) {
        const T* number = std::get_if<T>(&value);
        if (number != nullptr) entries.push_back({*number, row});
        return number != nullptr;
      },
      [](const NumberEntry<T>& a, const NumberEntry<T>& b) { return compareNumbers(a.value, b.value) < 0; });
}

bool sortByText(std::vector<Row*>& rows, const SortKey& key) {
  return sortOneField<TextEntry>(
      rows, key,
      [](const Value& value, Row* row, std::vector<TextEntry>& entries) {
        const std::string* text = std::get_if<std::string>(&value);
        if (text != nullptr) entries.push_back({textOrderPrefix(*text), text, row});
        return text != nullptr;
      },
      [](const TextEntry& a, const TextEntry& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return compareText(*a.text, *b.text) < 0;
      });
}

}  // namespace

int compareValues(const Value& a, const Value& b) {
  const bool aNull = std::holds_alternative<std::monostate>(a);
  const bool bNull = std::holds_alternative<std::monostate>(b);
  if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);  // nulls first
  if (std::holds_alternative<std::int64_t>(a))
    return compareNumbers(std::get<std::int64_t>(a), std::get<std::int64_t>(b));
  if (std::holds_alternative<double>(a)) return compareNumbers(std::get<double>(a), std::get<double>(b));
  return compareText(std::get<std::string>(a), std::get<std::string>(b));
}

int compareRows(const std::vector<FieldDef>& defs, const std::vector<SortKey>& keys, const Row& a,
                const Row& b) {
  for (const SortKey& key : keys) {
    const auto i = static_cast<std::size_t>(key.field);
    const int c = compareValues(a.values[i], b.values[i]);
    if (c != 0) return key.descending ? -c : c;
  }
  return 0;
}

void sortRows(std::vector<Row*>& rows, const std::vector<FieldDef>& defs, const std::vector<SortKey>& keys) {
  if (keys.empty()) return;
  if (keys.size() == 1) {
    switch (defs[static_cast<std::size_t>(keys[0].field)].kind) {
      case FieldKind::Smallint:
      case FieldKind::Integer:
      case FieldKind::LargeInt:
      case FieldKind::Currency:
      case FieldKind::Fixed:
        if (sortByNumber<std::int64_t>(rows, keys[0])) return;
        break;
      case FieldKind::Float:
      case FieldKind::Date:
      case FieldKind::Time:
      case FieldKind::DateTime:
        if (sortByNumber<double>(rows, keys[0])) return;
        break;
      case FieldKind::String:
        if (sortByText(rows, keys[0])) return;
        break;
      default:
        break;
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Row* a, const Row* b) { return compareRows(defs, keys, *a, *b) < 0; });
}

}  // namespace platform::dataset
