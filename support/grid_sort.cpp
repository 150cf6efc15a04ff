#include "support/grid_sort.h"

#include <chrono>
#include <ctime>

#include "platform/dataset/client_dataset.h"
#include "platform/os/regular_file.h"
#include "support/grid_layout_file.h"

namespace support {

std::string indexNameFromClock() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const long long sinceMidnight = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + millis;
  return std::to_string(693594LL * 86400000LL + sinceMidnight);
}

void OrdenaColuna(GridColumns& grid, int column) {
  platform::dataset::ClientDataSet* ds = grid.dataSet();
  if (ds == nullptr) throw InvalidCast();
  const std::string field = grid.at(column).fieldName;

  // Only a sort on exactly this field (same case, one field) is turned round.
  bool descending = false;
  const auto& defs = ds->indexDefs();
  if (!defs.empty() && defs.front().fields == field) descending = !defs.front().descending;

  for (int i = 0; i < grid.count(); ++i) grid.setTitleColor(i, colors::clWindowText);
  try {
    ds->clearIndexDefs();
    const std::string name = indexNameFromClock();
    ds->addIndexDef({name, field, descending});
    ds->setIndexName(name);
    grid.setTitleColor(column, descending ? colors::clMaroon : colors::clRed);
  } catch (...) {
  }
}

void CarregaColunasGrid(GridColumns& grid, const std::string& fileName) {
  const platform::os::FileContents file = platform::os::ReadRegularFile(fileName, kLayoutFileLimit);
  if (!file.read()) return;
  try {
    // Read whole before anything is applied: a damaged file changes nothing.
    grid.setColumns(readColumnLayout(file.bytes));
    // Each toggle resets the other titles, so only the first marked column gets its sort back.
    const int n = grid.count();
    for (int i = 0; i < n; ++i) {
      const std::int32_t color = grid.at(i).titleFont.color;
      if (color == colors::clMaroon) {
        OrdenaColuna(grid, i);
        OrdenaColuna(grid, i);
      } else if (color == colors::clRed) {
        OrdenaColuna(grid, i);
      }
    }
  } catch (...) {
  }
}

}  // namespace support
