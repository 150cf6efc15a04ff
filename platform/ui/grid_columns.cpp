#include "platform/ui/grid_columns.h"

#include <algorithm>

#include "platform/dataset/client_dataset.h"

namespace platform::ui {
GridColumns::GridColumns(std::vector<GridColumn> designed)
    : persistent_(!designed.empty()), columns_(std::move(designed)) {}

void GridColumns::setDataSet(platform::dataset::ClientDataSet* dataSet) {
  dataSet_ = dataSet;
  followFields();
  changed();
}

// Without persistent columns the grid shows one column per field, made anew when the fields change
// (a dataset filled by another select); a column kept over the change keeps its title and width.
void GridColumns::followFields() {
  if (persistent_) return;
  std::vector<std::string> names;
  if (dataSet_ != nullptr)
    for (const auto& def : dataSet_->fieldDefs()) names.push_back(def.name);
  const bool same = names.size() == columns_.size() &&
                    std::equal(names.begin(), names.end(), columns_.begin(),
                               [](const std::string& n, const GridColumn& c) { return n == c.fieldName; });
  if (same) return;
  std::vector<GridColumn> fresh;
  for (const std::string& name : names) {
    GridColumn column;
    column.fieldName = name;
    column.expanded = true;
    fresh.push_back(std::move(column));
  }
  columns_ = std::move(fresh);
}

int GridColumns::count() {
  followFields();
  return static_cast<int>(columns_.size());
}

GridColumn& GridColumns::at(int index) {
  followFields();
  return columns_.at(static_cast<std::size_t>(index));
}

const std::vector<GridColumn>& GridColumns::columns() {
  followFields();
  return columns_;
}

void GridColumns::setColumns(std::vector<GridColumn> columns) {
  // No columns means none of the grid's own: it shows one column per field again, never a blank grid.
  persistent_ = !columns.empty();
  columns_ = std::move(columns);
  changed();
}

void GridColumns::setTitleColor(int index, std::int32_t color) {
  GridColumn& column = at(index);
  column.titleFont.color = color;
  column.titleFontStored = true;
  changed();
}

void GridColumns::setWidth(int index, int width) {
  // Widths come from the grid that shows the columns (a drag of a title's edge): telling it again
  // would reset it in the middle of the drag.
  at(index).width = width;
}

void GridColumns::move(int from, int to) {
  followFields();
  const int n = static_cast<int>(columns_.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  GridColumn column = std::move(columns_[static_cast<std::size_t>(from)]);
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, std::move(column));
  // Moving a column makes the list the grid's own, as in the designer.
  persistent_ = true;
  changed();
}

int GridColumns::addListener(Listener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void GridColumns::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void GridColumns::changed() {
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener();
}

}  // namespace platform::ui
