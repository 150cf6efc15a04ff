// libFuzzer target for grid layout files: the component stream (support/component_stream.h) as the
// layout reader (support/grid_layout_file.h) reads a grid's column list. Each input is a layout file,
//  - read on its own: it gives the columns or LayoutFileError, nothing else;
//  - once read, saved again: that save reads back and saves to the same bytes, so a layout that is
//    loaded and saved here keeps what it held;
//  - loaded the way a form loads it (CarregaColunasGrid) from a file in a scratch folder into a grid
//    bound to a small client dataset, so that the sort its title colours show is restored; the grid
//    then holds the file's columns (one per field for an empty column list), or, when the file could
//    not be read, the columns it had.
// Any other outcome, a crash or a sanitizer report, is a finding.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "platform/dataset/client_dataset.h"
#include "support/grid_layout_file.h"
#include "support/grid_sort.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Finding;
using platform::dataset::ClientDataSet;
using platform::dataset::FieldKind;
using support::GridColumn;
using support::GridColumns;

fs::path g_layout;

std::optional<std::vector<GridColumn>> ReadAlone(const std::string& bytes) {
  try {
    return support::readColumnLayout(bytes);
  } catch (const support::LayoutFileError&) {
  } catch (const std::exception& e) {
    Finding(std::string("readColumnLayout: uncaught ") + e.what());
  }
  return std::nullopt;
}

std::string Saved(const std::vector<GridColumn>& columns) {
  try {
    return support::writeColumnLayout(columns);
  } catch (const std::exception& e) {
    Finding(std::string("a layout that was read cannot be saved: ") + e.what());
  }
}

void SaveTwice(const std::vector<GridColumn>& columns) {
  const std::string saved = Saved(columns);
  const std::optional<std::vector<GridColumn>> again = ReadAlone(saved);
  if (!again) Finding("a saved layout does not read back");
  if (again->size() != columns.size()) Finding("a saved layout reads back with another number of columns");
  if (Saved(*again) != saved) Finding("a saved layout read back saves to other bytes");
}

// Code (integer), Name (text), Text (memo, which cannot be indexed), three rows.
void FillDataSet(ClientDataSet& ds) {
  ds.addField({"Code", FieldKind::Integer});
  ds.addField({"Name", FieldKind::String, 20});
  ds.addField({"Text", FieldKind::Memo});
  ds.createDataSet();
  for (int code : {3, 1, 2}) {
    ds.append();
    ds.field(0).setInteger(code);
    ds.field(1).setString(std::string(1, static_cast<char>('a' + code)));
    ds.post();
  }
}

void LoadIntoGrid(const std::string& bytes, const std::optional<std::vector<GridColumn>>& read) {
  std::ofstream(g_layout, std::ios::binary | std::ios::trunc) << bytes;
  ClientDataSet ds("cdsFuzz");
  FillDataSet(ds);
  GridColumn designed;
  designed.fieldName = "Code";
  designed.titleCaption = "Designed";
  GridColumns grid({designed});
  grid.setDataSet(&ds);
  support::CarregaColunasGrid(grid, g_layout.string());
  if (read && read->empty()) {
    // An empty column list hands the grid back to the dataset: one column per field.
    if (grid.persistent() || grid.count() != ds.fieldCount()) {
      Finding("an empty layout does not give one column per field");
    }
  } else if (read) {
    if (grid.count() != static_cast<int>(read->size())) Finding("the grid does not hold the file's columns");
  } else if (grid.count() != 1 || grid.at(0).caption() != "Designed") {
    Finding("a layout that cannot be read changed the grid");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  g_layout = fuzz::MakeScratchFolder("grid-layout-fuzz") / "GridCols";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::vector<GridColumn>> read = ReadAlone(bytes);
  if (read) SaveTwice(*read);
  LoadIntoGrid(bytes, read);
  return 0;
}
