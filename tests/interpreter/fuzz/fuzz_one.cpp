/*
 * Runs one fuzz input through a fresh interpreter. Byte 0 picks either a plain run of the source
 * or a compile followed by calls to at most four of its functions, and the remaining bytes are the
 * source text. A statement hook counts down one budget for the whole input and throws a type that
 * scripts cannot catch, ending scripts that loop. Two units that use each other are supplied
 * whenever the text names them. Every exception is swallowed, so only a crash or a hang counts as
 * a finding.
 */
#include "tests/interpreter/fuzz/fuzz_one.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "platform/variant/conversion.h"

namespace interpreter::fuzzing {

namespace {

// One budget covers RunSource or all calls of one input together; it is not reset for each
// function.
constexpr int kStatementBudget = 20000;
constexpr std::size_t kMaxCalls = 4;

// Not a std::exception, so no try statement of the script can catch it.
struct BudgetExhausted {};

// Units a script may name in a uses clause; they use one another.
void SupplyUnit(const std::string& name, std::string& source, bool& done) {
  if (name == "A") {
    source =
        "unit A;\r\nuses B;\r\nvar va: integer;\r\nfunction fa(x): variant; begin Result := x + va; "
        "end;\r\nend.";
    done = true;
  } else if (name == "B") {
    source =
        "unit B;\r\nuses A;\r\ntype R = record f: integer; g: string; end;\r\n"
        "function fb: variant; var r: R; begin r.f := 2; Result := r.f; end;\r\nend.";
    done = true;
  }
}

}  // namespace

void FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool compile_and_call = (data[0] & 1) != 0;
  // An input of one byte gives an empty source text.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  TScriptFm fm;
  int budget = kStatementBudget;
  fm.OnStatement = [&budget](TScriptProgram&) {
    if (--budget < 0) throw BudgetExhausted();
  };
  fm.OnGetUnitSource = &SupplyUnit;
  fm.SetSourceText(text);
  try {
    if (!compile_and_call) {
      fm.RunSource();
      (void)platform::variant::ToString(fm.ResultValue);
      return;
    }
    fm.CompileUnit();
    std::vector<std::string> names;
    // The names are collected before any call is made, and only the first kMaxCalls functions are
    // called.
    const auto& functions = fm.OwnAdapterRef().SourceFunctions();
    for (std::size_t i = 0; i < functions.Count() && names.size() < kMaxCalls; ++i)
      names.push_back(functions[i].Identifier);
    for (const std::string& name : names) {
      // A std::exception from one call is caught here, so the next function still runs.
      // BudgetExhausted passes on to the outer handler and ends all remaining calls.
      try {
        (void)platform::variant::ToString(fm.CallFunctionByName(name));
      } catch (const std::exception& e) {
        (void)std::string_view(e.what());
      }
    }
  } catch (const std::exception& e) {
    (void)std::string_view(e.what());
  } catch (const BudgetExhausted&) {
  }
}

}  // namespace interpreter::fuzzing
