#pragma once
// The column list of a data grid, without the widgets (no Qt here): which field each column shows, its title
// (caption and font, whose colour marks the sort), width and visibility, and the client dataset
// that the grid's data source is bound to. The sort toggle and the layout files work on this list;
// a Qt grid shows it. Tag runs have one too (the totalizers' sort is restored from a layout file
// even when nothing is shown).

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::dataset {
class ClientDataSet;
}

namespace platform::ui {

// Colour values as the platform stores them: 0x00BBGGRR, or a system colour 0x80000000 + index.
namespace colors {
inline constexpr std::int32_t clBlack = 0x000000;
inline constexpr std::int32_t clMaroon = 0x000080;
inline constexpr std::int32_t clRed = 0x0000FF;
inline constexpr std::int32_t clWindowText = static_cast<std::int32_t>(0x80000008u);
}  // namespace colors

struct GridFont {
  int charset = 1;  // DEFAULT_CHARSET
  std::int32_t color = colors::clWindowText;
  int height = -11;  // negative: pixels; 8-point "MS Sans Serif" at 96 dpi
  std::string name = "MS Sans Serif";
  std::vector<std::string> style;  // "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"

  bool operator==(const GridFont&) const = default;
};

struct GridColumn {
  std::string fieldName;
  std::optional<int> width;  // pixels; none: the grid's default for the field
  bool visible = true;
  bool expanded = false;
  std::optional<std::string> titleCaption;  // none: the field name
  GridFont titleFont;
  // The title font was set (it may have been set back to the grid's), so a layout file holds it;
  // a font that differs from the grid's is held in any case.
  bool titleFontStored = false;
  // What a layout file held for the column that this system does not use (alignment, colours,
  // ...): kept by the layout reader for its writer, so that it is written back as it came.
  std::any layoutExtras;

  const std::string& caption() const { return titleCaption ? *titleCaption : fieldName; }
};

class GridColumns {
 public:
  GridColumns() = default;
  // Columns designed for the grid; without any, the grid shows one column per field.
  explicit GridColumns(std::vector<GridColumn> designed);
  GridColumns(const GridColumns&) = delete;
  GridColumns& operator=(const GridColumns&) = delete;

  // The client dataset of the grid's data source; null while the grid is bound to none.
  platform::dataset::ClientDataSet* dataSet() const { return dataSet_; }
  void setDataSet(platform::dataset::ClientDataSet* dataSet);

  // True when the columns were designed or loaded; false when they follow the dataset's fields.
  bool persistent() const { return persistent_; }
  int count();
  GridColumn& at(int index);
  const std::vector<GridColumn>& columns();
  // Replaces the columns (they become persistent); an empty list makes the grid follow the fields.
  void setColumns(std::vector<GridColumn> columns);
  void setTitleColor(int index, std::int32_t color);
  // Records a width the grid already shows; listeners are not told.
  void setWidth(int index, int width);
  // Moves a column to another display position.
  void move(int from, int to);

  // Told after every change of the columns (not of the rows).
  using Listener = std::function<void()>;
  int addListener(Listener listener);
  void removeListener(int id);

 private:
  void followFields();
  void changed();

  platform::dataset::ClientDataSet* dataSet_ = nullptr;
  bool persistent_ = false;
  std::vector<GridColumn> columns_;
  int nextListenerId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

}  // namespace platform::ui
