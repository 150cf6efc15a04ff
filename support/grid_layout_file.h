#pragma once
// Grid layout files: a grid's column list as the platform streams it (a nameless wrapper component
// whose one property "Columns" is the collection of columns), so that the layouts that installations
// already keep in Dados/Cols load here, and those saved here keep that format.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/grid_columns.h"
#include "support/stream_idents.h"

namespace support {

using platform::ui::GridColumn;
using platform::ui::GridColumns;
namespace colors = platform::ui::colors;

// A layout that cannot be read (damaged, not a layout) or written.
class LayoutFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The columns of a layout, all or nothing. A property that a column does not hold keeps its default.
std::vector<GridColumn> readColumnLayout(std::string_view bytes);
// The bytes of a layout file: strings as short strings, colours and charsets with a standard name as
// identifiers, the title font in full once it differs from the grid's.
std::string writeColumnLayout(const std::vector<GridColumn>& columns);

// Writes the grid's columns to the file, replacing it at once (a failure leaves the file as it was; a
// new file may be read by all, written by its owner); the file's folders are made when they are
// missing. A file that cannot be made or written gives "Cannot create file ...".
void saveColumnLayout(GridColumns& grid, const std::string& path);

}  // namespace support
