// Loading a script form from a form file of 1,000 to 60,000 buttons, each with its own click handler:
// "TForm1.Create(nil)" in a script (the file's components made, named and placed, their events
// bound) against the anchor, the bare reading of the same file into its component tree, in the same
// run. A load whose cost follows the number of components keeps about the same time per component
// (per_component_us) and the same ratio to the reading (x_reading) in every row.
//
//   form_load_bench [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "interpreter/form_events.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/script_form.h"
#include "support/form_file.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kUnit =
    "unit Unit1;\r\n"
    "type\r\n"
    "  TForm1 = class(TForm)\r\n"
    "  end;\r\n"
    "function main: variant;\r\n"
    "begin\r\n"
    "  TForm1.Create(nil);\r\n"
    "end;\r\n"
    "end.";

std::string FormFile(int components) {
  std::string text = "object Form1: TForm1\r\n  Caption = 'Carga'\r\n";
  for (int i = 0; i < components; ++i) {
    const std::string n = std::to_string(i);
    text += "  object Button" + n + ": TButton\r\n    Left = " + std::to_string(i % 800) +
            "\r\n    Caption = 'B" + n + "'\r\n    OnClick = Button" + n + "Click\r\n  end\r\n";
  }
  return text + "end\r\n";
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void LoadScriptForm(benchmark::State& state) {
  const auto components = static_cast<int>(state.range(0));
  const std::string file = FormFile(components);
  interpreter::GlobalAdapter()->ClearAllEntries();
  interpreter::RegisterNotifyEvent(*interpreter::GlobalAdapter());
  double load_seconds = 0;
  double read_seconds = 0;
  for (auto _ : state) {
    auto fm = std::make_unique<interpreter::TScriptFm>();
    fm->OnCreateDfmStream = [&](interpreter::TScriptFm&, const std::string&,
                                std::unique_ptr<std::istream>& stream, bool& done) {
      stream = std::make_unique<std::istringstream>(file);
      done = true;
    };
    fm->SetSourceText(kUnit);
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(support::stream::readFormFile(file));
    read_seconds += Seconds(start);
    start = Clock::now();
    fm->RunSource();
    const double load = Seconds(start);
    if (fm->Forms().size() != 1 || fm->Forms().front()->Components().size() != std::size_t(components))
      state.SkipWithError("the form did not load");
    load_seconds += load;
    state.SetIterationTime(load);
    fm.reset();  // not timed: the form goes with its interpreter
  }
  state.counters["per_component_us"] = load_seconds * 1e6 / (double(components) * double(state.iterations()));
  state.counters["x_reading"] = load_seconds / read_seconds;
}

}  // namespace

BENCHMARK(LoadScriptForm)
    ->Arg(1000)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
