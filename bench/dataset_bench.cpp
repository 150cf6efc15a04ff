// The client dataset's upkeep per operation at 100 to 100,000 rows.
//
// Each dataset holds rows (CodCalc = n mod 10, Nome = a word, Valor) loaded from a data packet.
// Per operation, in microseconds: the engine's pattern (edit, set a value, next, which posts),
// the same with a filter and with an index, editing an index key (the row moves), inserting before
// the current row, deleting, switching the filter, and choosing an index as a title click does.
// An operation whose cost does not grow with the dataset shows the same figure in every column.
// The title-click sort is set against std::stable_sort of the same keys in the same run.
//
//   dataset_bench [max rows]   (default 100000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/data_packet.h"
#include "platform/dataset/text_order.h"

using namespace platform::dataset;

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t nextRandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

std::string wordOf(std::uint64_t& state) {
  static const char* const syllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni",
                                          "po", "ru", "sa", "te", "vi", "xo", "za", "\xE7\xE3"};
  std::string word;
  const int length = 2 + static_cast<int>(nextRandom(state) % 4);
  for (int i = 0; i < length; ++i) word += syllables[nextRandom(state) % 16];
  if (nextRandom(state) % 3 == 0) word[0] = static_cast<char>(word[0] - 32);
  return word;
}

std::string packetFile(int rows) {
  const auto path =
      std::filesystem::temp_directory_path() / ("dataset_bench_" + std::to_string(rows) + ".xml");
  DataPacket packet;
  packet.fields = {
      {"CodCalc", FieldKind::Integer}, {"Nome", FieldKind::String, 20}, {"Valor", FieldKind::Integer}};
  std::uint64_t state = 88172645463325252ull;
  for (int i = 0; i < rows; ++i)
    packet.rows.push_back({Value{std::int64_t{i % 10}}, Value{wordOf(state)}, Value{std::int64_t{i}}});
  std::ofstream(path, std::ios::binary) << writeDataPacket(packet);
  return path.string();
}

struct Bench {
  int rows;
  std::string file;

  std::unique_ptr<ClientDataSet> open() const {
    auto ds = std::make_unique<ClientDataSet>("cdsBench");
    ds->loadFromFile(file);
    return ds;
  }

  // Microseconds per operation: `step` runs until about 0.3 s have passed, at most `limit` times.
  // The best of three rounds, each on a fresh dataset prepared by `setUp`.
  double perOperation(const std::function<void(ClientDataSet&)>& setUp,
                      const std::function<void(ClientDataSet&, int)>& step, int limit) const {
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
      auto ds = open();
      setUp(*ds);
      int done = 0;
      const auto start = Clock::now();
      std::chrono::duration<double> elapsed{};
      while (done < limit && (done < 5 || elapsed.count() < 0.3)) {
        step(*ds, done++);
        if (done % 16 == 0 || done < 5) elapsed = Clock::now() - start;
      }
      elapsed = Clock::now() - start;
      best = std::min(best, elapsed.count() * 1e6 / done);
    }
    return best;
  }
};

void chooseIndex(ClientDataSet& ds, const char* field, bool descending) {
  ds.clearIndexDefs();
  ds.addIndexDef({descending ? "desc" : "asc", field, descending});
  ds.setIndexName(descending ? "desc" : "asc");
}

void editAndNext(ClientDataSet& ds, int n) {
  if (ds.eof()) ds.first();
  ds.edit();
  ds.fieldByName("Valor").setInteger(n);
  ds.next();
}

template <class T, class Less>
double stableSortSeconds(const std::vector<T>& keys, Less less) {
  double best = 1e300;
  for (int round = 0; round < 6; ++round) {
    std::vector<T> copy = keys;
    const auto start = Clock::now();
    std::stable_sort(copy.begin(), copy.end(), less);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Title clicks on one column, ascending and descending in turn, on one dataset: the best.
double indexSeconds(const Bench& bench, const char* field) {
  auto ds = bench.open();
  ds->setRecNo(bench.rows / 2);
  double best = 1e300;
  for (int click = 0; click < 6; ++click) {
    const auto start = Clock::now();
    chooseIndex(*ds, field, click % 2 == 1);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int maxRows = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::vector<Bench> benches;
  for (int rows = 100; rows <= maxRows; rows *= 10) benches.push_back({rows, packetFile(rows)});

  struct Line {
    const char* what;
    std::function<void(ClientDataSet&)> setUp;
    std::function<void(ClientDataSet&, int)> step;
    int limit;
  };
  const auto none = [](ClientDataSet&) {};
  const auto middle = [](ClientDataSet& ds) { ds.setRecNo(ds.recordCount() / 2); };
  const Line lines[] = {
      {"edit, set, next (posts)", none, editAndNext, 1 << 30},
      {"  the same, filtered 1 in 10",
       [](ClientDataSet& ds) {
         ds.setFilter("CodCalc = 1");
         ds.setFiltered(true);
       },
       editAndNext, 1 << 30},
      {"  the same, index on Nome", [](ClientDataSet& ds) { chooseIndex(ds, "Nome", false); }, editAndNext,
       1 << 30},
      {"edit the index key, post",
       [](ClientDataSet& ds) {
         chooseIndex(ds, "Nome", false);
         ds.setRecNo(ds.recordCount() / 2);
       },
       [](ClientDataSet& ds, int n) {
         ds.edit();
         ds.fieldByName("Nome").setString(n % 2 ? "Aaaa" : "zzzz");
         ds.post();
       },
       1 << 30},
      {"insert before current, post", middle,
       [](ClientDataSet& ds, int n) {
         ds.insert();
         ds.fieldByName("CodCalc").setInteger(n % 10);
         ds.fieldByName("Nome").setString("novo");
         ds.post();
       },
       1 << 30},
      {"delete the current row", middle, [](ClientDataSet& ds, int) { ds.remove(); }, 1 << 30},
      {"switch the filter on or off", [](ClientDataSet& ds) { ds.setFilter("CodCalc = 1"); },
       [](ClientDataSet& ds, int n) { ds.setFiltered(n % 2 == 0); }, 1 << 30},
  };

  std::printf("microseconds per operation\n%-32s", "operation \\ rows");
  for (const auto& b : benches) std::printf("%12d", b.rows);
  std::printf("\n");
  for (const auto& line : lines) {
    std::printf("%-32s", line.what);
    for (const auto& b : benches) {
      // Deleting stops when rows run out.
      const int limit = std::min(line.limit, b.rows / 2);
      std::printf("%12.3f", b.perOperation(line.setUp, line.step, limit));
      std::fflush(stdout);
    }
    std::printf("\n");
  }

  std::printf("\ntitle-click sort (milliseconds) against std::stable_sort of the same keys\n");
  std::printf("%8s %12s %12s %12s %8s %12s %12s %8s\n", "rows", "Nome index", "compareText", "operator<",
              "ratio", "CodCalc idx", "int64 <", "ratio");
  for (const auto& b : benches) {
    auto ds = b.open();
    std::vector<std::string> names;
    std::vector<std::int64_t> codes;
    for (ds->first(); !ds->eof(); ds->next()) {
      names.push_back(ds->fieldByName("Nome").asString());
      codes.push_back(ds->fieldByName("CodCalc").asInteger());
    }
    const double nameIndex = indexSeconds(b, "Nome");
    const double byText = stableSortSeconds(
        names, [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    const double byBytes = stableSortSeconds(names, std::less<>());
    const double codeIndex = indexSeconds(b, "CodCalc");
    const double byInteger = stableSortSeconds(codes, std::less<>());
    std::printf("%8d %12.3f %12.3f %12.3f %8.2f %12.3f %12.3f %8.2f\n", b.rows, nameIndex * 1e3, byText * 1e3,
                byBytes * 1e3, nameIndex / byText, codeIndex * 1e3, byInteger * 1e3, codeIndex / byInteger);
  }
  if (!std::getenv("KEEP_PACKETS"))
    for (const auto& b : benches) std::filesystem::remove(b.file);
  return 0;
}
