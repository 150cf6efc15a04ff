/*
 * Carries out the view's navigation and edits, each first checking linked_: while the view is
 * still the plain array, a Place is an index into flat_ and answers come from index arithmetic.
 * The first erase or insert calls link(), which builds the treap over the array in one pass and
 * empties the array. From then on a Place is an index into nodes_, nodes keep the max-heap order
 * of priorities from randomPriority, and rotateUp, erase and insert keep each subtree size current
 * so that at and indexOf can count positions.
 */
#include "platform/dataset/row_view.h"

namespace platform::dataset {

// Walks down by left subtree sizes: with index 5 and a left subtree of 3 rows, the search goes
// right with index 1.
RowView::Place RowView::at(int index) const {
  if (!linked_) return index >= 0 && index < size() ? index : kNone;
  Place place = root_;
  while (place != kNone) {
    const Node& n = node(place);
    const int left = sizeOf(n.left);
    if (index < left) {
      place = n.left;
    } else if (index == left) {
      return place;
    } else {
      index -= left + 1;
      place = n.right;
    }
  }
  return kNone;
}

// Starts from the node's own left subtree size and, climbing to the root, adds the parent's left
// size plus one each time the node is a right child.
int RowView::indexOf(Place place) const {
  if (!linked_) return place;
  int index = sizeOf(node(place).left);
  for (; node(place).parent != kNone; place = node(place).parent) {
    const Node& parent = node(node(place).parent);
    if (place == parent.right) index += sizeOf(parent.left) + 1;
  }
  return index;
}

RowView::Place RowView::first() const {
  if (!linked_) return flat_.empty() ? kNone : 0;
  Place place = root_;
  while (place != kNone && node(place).left != kNone) place = node(place).left;
  return place;
}

RowView::Place RowView::last() const {
  // On an empty array this gives -1, which is kNone.
  if (!linked_) return size() - 1;
  Place place = root_;
  while (place != kNone && node(place).right != kNone) place = node(place).right;
  return place;
}

RowView::Place RowView::next(Place place) const {
  if (!linked_) return place + 1 < size() ? place + 1 : kNone;
  if (node(place).right != kNone) {
    place = node(place).right;
    while (node(place).left != kNone) place = node(place).left;
    return place;
  }
  while (node(place).parent != kNone && place == node(node(place).parent).right) place = node(place).parent;
  // Climbing from the last node ends at the root's parent, kNone.
  return node(place).parent;
}

RowView::Place RowView::prior(Place place) const {
  if (!linked_) return place - 1;
  if (node(place).left != kNone) {
    place = node(place).left;
    while (node(place).right != kNone) place = node(place).right;
    return place;
  }
  while (node(place).parent != kNone && place == node(node(place).parent).left) place = node(place).parent;
  return node(place).parent;
}

// Correct only when both children's sizes are already current.
void RowView::resize(Place place) {
  Node& n = node(place);
  n.size = 1 + sizeOf(n.left) + sizeOf(n.right);
}

void RowView::replaceChild(Place parent, Place from, Place to) {
  if (parent == kNone)
    root_ = to;
  else if (node(parent).left == from)
    node(parent).left = to;
  else
    node(parent).right = to;
  if (to != kNone) node(to).parent = parent;
}

// Turns a node into the parent of its parent, keeping the order.
void RowView::rotateUp(Place place) {
  const Place parent = node(place).parent;
  replaceChild(node(parent).parent, parent, place);
  if (node(parent).left == place) {
    const Place moved = node(place).right;
    node(parent).left = moved;
    if (moved != kNone) node(moved).parent = parent;
    node(place).right = parent;
  } else {
    const Place moved = node(place).left;
    node(parent).right = moved;
    if (moved != kNone) node(moved).parent = parent;
    node(place).left = parent;
  }
  node(parent).parent = place;
  // The old parent is now the child, so it is resized first.
  resize(parent);
  resize(place);
}

RowView::Place RowView::newNode(Row& row) {
  const Node fresh{&row, kNone, kNone, kNone, randomPriority(), 1};
  // Freed slots are reused, so the Places of live nodes never move.
  if (!unused_.empty()) {
    const Place place = unused_.back();
    unused_.pop_back();
    node(place) = fresh;
    return place;
  }
  nodes_.push_back(fresh);
  return static_cast<Place>(nodes_.size() - 1);
}

void RowView::erase(Place place) {
  // Before link, the place is a position in flat_. It names the same row afterwards because link
  // creates node k for flat_[k] in an empty nodes_.
  link();
  // Down to a leaf, keeping the priorities in heap order, then off the tree.
  while (node(place).left != kNone || node(place).right != kNone) {
    const Place left = node(place).left;
    const Place right = node(place).right;
    // The child of higher priority rises, keeping each parent above its children.
    const Place child = left == kNone                                ? right
                        : right == kNone                             ? left
                        : node(left).priority > node(right).priority ? left
                                                                     : right;
    rotateUp(child);
  }
  const Place parent = node(place).parent;
  replaceChild(parent, place, kNone);
  // Each ancestor loses one row from its subtree.
  for (Place up = parent; up != kNone; up = node(up).parent) --node(up).size;
  node(place).row = nullptr;
  unused_.push_back(place);
}

void RowView::assign(std::vector<Row*> ordered) {
  clear();
  flat_ = std::move(ordered);
}

// Builds the tree over the plain array: in heap order of random priorities, with a stack of the
// right spine; a node's subtree is complete when it leaves the stack.
void RowView::link() {
  if (linked_) return;
  linked_ = true;
  nodes_.reserve(flat_.size());
  std::vector<Place> spine;
  for (Row* row : flat_) {
    const Place added = newNode(*row);
    Place popped = kNone;
    // Nodes of lower priority leave the spine. The last one popped, whose subtree is complete,
    // becomes the new node's left child.
    while (!spine.empty() && node(spine.back()).priority < node(added).priority) {
      popped = spine.back();
      spine.pop_back();
      resize(popped);
    }
    node(added).left = popped;
    if (popped != kNone) node(popped).parent = added;
    if (!spine.empty()) {
      node(spine.back()).right = added;
      node(added).parent = spine.back();
    }
    spine.push_back(added);
  }
  while (!spine.empty()) {
    resize(spine.back());
    spine.pop_back();
  }
  // Node 0 is part of the tree, so climbing its parents reaches the root.
  root_ = flat_.empty() ? kNone : 0;
  while (root_ != kNone && node(root_).parent != kNone) root_ = node(root_).parent;
  flat_.clear();
}

void RowView::clear() {
  linked_ = false;
  flat_.clear();
  nodes_.clear();
  unused_.clear();
  root_ = kNone;
}

std::uint32_t RowView::randomPriority() {
  // A xorshift step; the high 32 bits become the priority.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 7;
  random_ ^= random_ << 17;
  return static_cast<std::uint32_t>(random_ >> 32);
}

}  // namespace platform::dataset
