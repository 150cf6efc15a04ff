#pragma once
// Sorting a grid by a title click and restoring a saved column layout with the sort it shows.
//
// The sort is the client dataset's first index definition, on the column's field, and the title
// colour of that column shows it: red ascending, maroon descending; every other title has the
// window-text colour.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ui/grid_columns.h"

namespace support {

using platform::ui::GridColumns;
namespace colors = platform::ui::colors;

// The grid's data source has no client dataset (or the grid has no data source).
class InvalidCast : public std::runtime_error {
 public:
  InvalidCast() : std::runtime_error("Invalid class typecast") {}
};

// Toggles the sort of the grid on the column. When the dataset's first index definition is on
// exactly this field, the direction turns round; any other sort (none, another field) gives
// ascending. So a first click sorts ascending, a second descending, a third ascending again.
// Raises InvalidCast before changing anything when the grid has no client dataset; failures of the
// sort itself (a field that cannot be indexed) are swallowed, leaving every title in the
// window-text colour.
void OrdenaColuna(GridColumns& grid, int column);

// A layout file's size limit. A real one holds some ten columns in a few KB; this is room for
// thousands, while a run that loads one stays short.
inline constexpr std::size_t kLayoutFileLimit = 256 * 1024;

// Loads the layout file (a bare name is looked up in the current directory) into the grid when it
// is a regular file within the limit, then gives back the sort of the first column, in display
// order, whose title is marked. Nothing is reported: a damaged file (or a pipe, a folder, a larger
// file) leaves the grid as it was, and a sort that fails is dropped.
void CarregaColunasGrid(GridColumns& grid, const std::string& fileName);

// The name of a sort's index: the moment of the click as the platform counts it, 693594 days times
// 86,400,000 plus the milliseconds since midnight (a 14-digit number).
std::string indexNameFromClock();

}  // namespace support
