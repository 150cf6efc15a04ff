#pragma once
// The rows a client dataset shows, in its current order: a balanced search tree (a treap) with
// subtree sizes, so that a row's position, the row at a position, insertion and removal each cost
// O(log n) and stepping to the next or prior row O(1) on average.
//
// A rebuilt view (assign) is first kept as a plain array of its rows in order, where every read is
// O(1) and finding a row a binary search; the tree over it is built, O(n) once, by the first
// insertion or removal. So re-sorting costs the sort alone, and a view that is only walked and
// edited never needs its tree. The tree's nodes live in one array apart from the rows, node k
// holding the k-th row of the plain array, and a node is named by its Place (in the plain array:
// the position), which stays valid until that node is erased or the view is assigned anew.
//
// The tree holds no order of its own: insert(), find() and lowerBound() take the order as a `less`
// function on two rows, a strict total order consistent with the rows in the tree.

#include <cstdint>
#include <vector>

#include "platform/dataset/row_list.h"

namespace platform::dataset {

class RowView {
 public:
  using Place = std::int32_t;
  static constexpr Place kNone = -1;

  int size() const { return linked_ ? sizeOf(root_) : static_cast<int>(flat_.size()); }
  Row& rowAt(Place place) const {
    const auto p = static_cast<std::size_t>(place);
    return linked_ ? *nodes_[p].row : *flat_[p];
  }

  // The place of a position (0-based), or kNone when there is no such position.
  Place at(int index) const;
  int indexOf(Place place) const;
  Place first() const;
  Place last() const;
  Place next(Place place) const;
  Place prior(Place place) const;

  // Number of rows in the view that come before `probe` (which need not be in the view).
  template <class Less>
  int lowerBound(const Row& probe, Less less) const;
  // The place of a row that is in the view.
  template <class Less>
  Place find(const Row& row, Less less) const;
  // Puts a row in its place and returns that place.
  template <class Less>
  Place insert(Row& row, Less less);
  void erase(Place place);
  // Replaces the content by these rows, already in order.
  void assign(std::vector<Row*> ordered);
  void clear();

 private:
  struct Node {
    Row* row;
    Place left;
    Place right;
    Place parent;
    std::uint32_t priority;
    std::int32_t size;
  };

  Node& node(Place place) { return nodes_[static_cast<std::size_t>(place)]; }
  const Node& node(Place place) const { return nodes_[static_cast<std::size_t>(place)]; }
  int sizeOf(Place place) const { return place == kNone ? 0 : node(place).size; }
  void resize(Place place);
  void replaceChild(Place parent, Place from, Place to);
  void rotateUp(Place place);
  Place newNode(Row& row);
  void link();
  std::uint32_t randomPriority();

  bool linked_ = false;
  std::vector<Row*> flat_;  // the rows in order, until the tree is built
  std::vector<Node> nodes_;
  std::vector<Place> unused_;  // erased nodes, for reuse
  Place root_ = kNone;
  std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
};

template <class Less>
int RowView::lowerBound(const Row& probe, Less less) const {
  if (!linked_) {
    auto first = flat_.begin();
    for (auto count = flat_.size(); count > 0;) {
      const auto half = count / 2;
      if (less(**(first + static_cast<std::ptrdiff_t>(half)), probe)) {
        first += static_cast<std::ptrdiff_t>(half) + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return static_cast<int>(first - flat_.begin());
  }
  int count = 0;
  for (Place place = root_; place != kNone;) {
    const Node& n = node(place);
    if (less(*n.row, probe)) {
      count += sizeOf(n.left) + 1;
      place = n.right;
    } else {
      place = n.left;
    }
  }
  return count;
}

template <class Less>
RowView::Place RowView::find(const Row& row, Less less) const {
  if (!linked_) {
    const int at = lowerBound(row, less);
    return at < size() && flat_[static_cast<std::size_t>(at)] == &row ? at : kNone;
  }
  Place place = root_;
  while (place != kNone && node(place).row != &row)
    place = less(row, *node(place).row) ? node(place).left : node(place).right;
  return place;
}

template <class Less>
RowView::Place RowView::insert(Row& row, Less less) {
  link();
  const Place added = newNode(row);
  Place parent = kNone;
  bool toLeft = false;
  for (Place place = root_; place != kNone;) {
    Node& n = node(place);
    ++n.size;
    parent = place;
    toLeft = less(row, *n.row);
    place = toLeft ? n.left : n.right;
  }
  node(added).parent = parent;
  if (parent == kNone)
    root_ = added;
  else
    (toLeft ? node(parent).left : node(parent).right) = added;
  while (node(added).parent != kNone && node(node(added).parent).priority < node(added).priority)
    rotateUp(added);
  return added;
}

}  // namespace platform::dataset
