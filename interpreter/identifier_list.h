#pragma once
// The registry's lists of entries: registration order until sorted, then ordered by name without
// regard to letter case, searched by binary search or linearly.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "interpreter/same_identifier.h"
#include "interpreter/script_object.h"

namespace interpreter {

// Ordering of names ignoring letter case: negative, zero or positive. Zero exactly when
// SameIdentifier holds, so sorting, binary search and equality agree.
inline int CompareIdentifiers(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(platform::text::UpperOf(a[i]));
    const auto cb = static_cast<unsigned char>(platform::text::UpperOf(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

struct LocateResult {
  bool found = false;
  std::size_t index = 0;
};

// A list of entries that it owns. `Ptr` is the owning pointer (unique or shared).
template <class Entry, class Ptr = std::unique_ptr<Entry>>
class TScriptIdentifierList {
 public:
  // In leftmost-match mode a found name gives the first of the entries of that name.
  bool LeftmostMatch = false;

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  Entry& operator[](std::size_t i) const { return *items_[i]; }
  const Ptr& PtrAt(std::size_t i) const { return items_[i]; }
  Entry& Append(Ptr entry) { return *items_.emplace_back(std::move(entry)); }
  void Clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Binary search of a sorted list. Not found: the index where the name would be inserted.
  LocateResult LocateSorted(std::string_view identifier) const {
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(items_.size()) - 1;
    bool found = false;
    while (low <= high) {
      const std::ptrdiff_t middle = (low + high) / 2;
      const int c = CompareIdentifiers(items_[middle]->Identifier, identifier);
      if (c < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
        if (c == 0) {
          found = true;
          if (!LeftmostMatch) low = middle;
        }
      }
    }
    return {found, static_cast<std::size_t>(low)};
  }

  // Any entry of the name in a sorted list (the one the binary search meets), or null.
  Entry* FindSorted(std::string_view identifier) const {
    const LocateResult r = LocateSorted(identifier);
    return r.found ? items_[r.index].get() : nullptr;
  }

  // The first entry of the name in list order, or null.
  Entry* FindFirst(std::string_view identifier) const {
    for (const Ptr& e : items_)
      if (SameIdentifier(e->Identifier, identifier)) return e.get();
    return nullptr;
  }

  // From the last entry back: the first of that identifier and unit (any unit when the unit name is
  // empty), or null.
  Entry* FindLastInUnit(std::string_view unit_name, std::string_view identifier) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      const Entry& e = **it;
      if (SameIdentifier(e.Identifier, identifier) &&
          (unit_name.empty() || SameIdentifier(e.UnitName, unit_name)))
        return it->get();
    }
    return nullptr;
  }

  // By name. Entries registered for a host class (method lists) come, among equal names, with a
  // descendant's entry before its ancestors'; other equal names end in no defined order.
  void SortByName() {
    if constexpr (requires(const Entry& e) { e.ClassRef; }) {
      std::sort(items_.begin(), items_.end(), [](const Ptr& a, const Ptr& b) {
        const int c = CompareIdentifiers(a->Identifier, b->Identifier);
        if (c != 0) return c < 0;
        // Deeper first: a descendant is always deeper than its ancestors.
        return ClassDepth(a->ClassRef) > ClassDepth(b->ClassRef);
      });
    } else {
      std::sort(items_.begin(), items_.end(), [](const Ptr& a, const Ptr& b) {
        return CompareIdentifiers(a->Identifier, b->Identifier) < 0;
      });
    }
  }

 private:
  std::vector<Ptr> items_;
};

}  // namespace interpreter
