// The interpreter's headline figure: the rule engine builds a fresh text for every item and
// compiles it, so what counts is the cost of compiling and running one small unit.
//
// Per evaluation, in one run:
//   decision: CompileUnit + CallFunctionByName("decide") on the editor's one interpreter;
//   formula:  RunSource on a fresh TScriptFm per formula, as the engine does;
// against the anchor, the same conditions and formulas as Lua 5.4 chunks (luaL_loadbuffer +
// lua_pcall on one state), and the floor, the same expressions compiled into C++. Every text differs
// from the one before. The resident memory of the process is read before and after our runs.
//
//   interpreter_bench [EVALUATIONS [MEMORY_EVALUATIONS]]   (defaults 1000000 and 1000000)

#include <lua.hpp>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_texts.h"
#include "interpreter/script_fm.h"
#include "platform/variant/conversion.h"

namespace {

constexpr int kTextCount = 1000;

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Figure {
  double ns_per_evaluation = 0;  // over all rounds
  double checksum = 0;
};

double TimedLoop(long begin, long end, const std::function<double(long)>& evaluate, double& checksum) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = begin; i < end; ++i) checksum += evaluate(i);
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count();
}

// Ours, Lua and C++ in turn, round after round, so that a change in the machine's load falls on all
// three alike. The ratio reported is the median of the rounds' ratios.
struct Comparison {
  Figure ours, lua, native;
  double median_ratio = 0;
};

Comparison Compare(long n, const std::function<double(long)>& ours, const std::function<double(long)>& lua,
                   const std::function<double(long)>& native) {
  constexpr int kRounds = 20;
  Comparison result;
  double warm = 0;
  TimedLoop(0, 2000, ours, warm);
  TimedLoop(0, 2000, lua, warm);
  TimedLoop(0, 2000, native, warm);
  std::vector<double> ratios;
  double ours_ns = 0, lua_ns = 0, native_ns = 0;
  for (int round = 0; round < kRounds; ++round) {
    const long begin = n * round / kRounds;
    const long end = n * (round + 1) / kRounds;
    const double o = TimedLoop(begin, end, ours, result.ours.checksum);
    const double l = TimedLoop(begin, end, lua, result.lua.checksum);
    native_ns += TimedLoop(begin, end, native, result.native.checksum);
    ours_ns += o;
    lua_ns += l;
    ratios.push_back(o / l);
  }
  std::sort(ratios.begin(), ratios.end());
  result.median_ratio = (ratios[kRounds / 2 - 1] + ratios[kRounds / 2]) / 2;
  result.ours.ns_per_evaluation = ours_ns / static_cast<double>(n);
  result.lua.ns_per_evaluation = lua_ns / static_cast<double>(n);
  result.native.ns_per_evaluation = native_ns / static_cast<double>(n);
  return result;
}

// Resident memory growth over `n` evaluations of ours alone, after a warm-up.
long MemoryGrowth(long n, const std::function<double(long)>& ours) {
  double sink = 0;
  TimedLoop(0, 20000, ours, sink);
  const long before = ResidentKilobytes();
  TimedLoop(0, n, ours, sink);
  return ResidentKilobytes() - before;
}

double LuaRun(lua_State* lua, const std::string& chunk) {
  if (luaL_loadbuffer(lua, chunk.data(), chunk.size(), "chunk") != LUA_OK ||
      lua_pcall(lua, 0, 1, 0) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(lua, -1));
    std::exit(1);
  }
  const double value = lua_tonumber(lua, -1);
  lua_pop(lua, 1);
  return value;
}

// Keeps the floor's results from being folded away.
template <class T>
T Opaque(T value) {
  asm volatile("" : "+r"(value));
  return value;
}

int DecideNative(const bench::DecisionNumbers& n) {
  return (n[0] > n[1]) && (n[2] == n[3]) && (n[4] >= n[5]) && (n[6] <= n[7]) && (n[8] != n[9]) ? 1 : 0;
}

double FormulaNative(const bench::FormulaNumbers& n) {
  return n[0] * n[1] + n[2] * n[3] / n[4] - n[5];
}

void Report(const char* unit, const Comparison& c, long memory_growth_kb, long memory_evaluations) {
  std::printf(
      "%-9s ours %7.0f ns  lua %7.0f ns  c++ %5.1f ns  ours/lua %.2f (median of rounds %.2f)  ours/c++ "
      "%.0f\n",
      unit, c.ours.ns_per_evaluation, c.lua.ns_per_evaluation, c.native.ns_per_evaluation,
      c.ours.ns_per_evaluation / c.lua.ns_per_evaluation, c.median_ratio,
      c.ours.ns_per_evaluation / c.native.ns_per_evaluation);
  std::printf("%-9s memory growth over %ld evaluations: %ld KB\n", unit, memory_evaluations,
              memory_growth_kb);
  const auto differs = [](double a, double b) { return std::fabs(a - b) > 1e-6 * std::fabs(b); };
  if (differs(c.ours.checksum, c.lua.checksum) || differs(c.ours.checksum, c.native.checksum)) {
    std::printf("%-9s results differ: ours %.6f lua %.6f c++ %.6f\n", unit, c.ours.checksum, c.lua.checksum,
                c.native.checksum);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long memory_evaluations = argc > 2 ? std::atol(argv[2]) : 1000000;
  if (n < 100 || memory_evaluations <= 0) {
    std::fprintf(stderr, "usage: interpreter_bench [EVALUATIONS [MEMORY_EVALUATIONS]]\n");
    return 2;
  }
  const bench::Texts texts = bench::MakeTexts(kTextCount);
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);

  interpreter::TScriptFm decisions;  // the editor's interpreter, compiled anew for every decision
  const auto decide_ours = [&](long i) {
    decisions.SetSourceText(texts.decision_units[i % kTextCount]);
    decisions.CompileUnit();
    return static_cast<double>(platform::variant::ToInteger(decisions.CallFunctionByName("decide")));
  };
  const auto decide_lua = [&](long i) { return LuaRun(lua, texts.decision_chunks[i % kTextCount]); };
  const auto decide_native = [&](long i) {
    return static_cast<double>(Opaque(DecideNative(texts.decision_numbers[i % kTextCount])));
  };
  const auto formula_ours = [&](long i) {
    interpreter::TScriptFm formula;  // a fresh interpreter per formula unit
    formula.SetSourceText(texts.formula_units[i % kTextCount]);
    formula.RunSource();
    return platform::variant::ToDouble(formula.ResultValue);
  };
  const auto formula_lua = [&](long i) { return LuaRun(lua, texts.formula_chunks[i % kTextCount]); };
  const auto formula_native = [&](long i) {
    return Opaque(FormulaNative(texts.formula_numbers[i % kTextCount]));
  };

  const Comparison decision = Compare(n, decide_ours, decide_lua, decide_native);
  const Comparison formula = Compare(n, formula_ours, formula_lua, formula_native);
  lua_close(lua);
  const long decision_growth = MemoryGrowth(memory_evaluations, decide_ours);
  const long formula_growth = MemoryGrowth(memory_evaluations, formula_ours);

  std::printf("%ld evaluations per figure, %d different texts in turn\n", n, kTextCount);
  Report("decision", decision, decision_growth, memory_evaluations);
  Report("formula", formula, formula_growth, memory_evaluations);
  return 0;
}
