// libFuzzer target for the formula interpreter, driven the two ways the rule engine drives it:
//  - a decision: CompileUnit, then CallFunctionByName("decide") twice on the same interpreter with
//    the result read as an integer, and afterwards a known decision on that interpreter, which must
//    still give its result;
//  - a formula: RunSource on a fresh interpreter, then the result read as currency and as text.
//
// A run may end in the interpreter's own error or in one of the exceptions that pass through it
// (value errors, arithmetic errors, conversion errors, automation errors). Anything else, a crash,
// a sanitizer report or a native stack overflow, is a finding.
//
// The fuzzer works in a scratch folder of its own (a used unit's file is read from the current
// folder) that holds only two unit files it writes itself; after every input the folder must still
// hold exactly those. The library allow-list and the automation registry stay empty. Every script
// form gets the same form file from memory (a button, OnCreate and OnClick), and the notification
// event type is registered, so that loading, binding and OnCreate run.
// Loops are bounded through OnStatement, so a script that runs forever, or that doubles a string
// until the memory is gone, ends in a budget exception.

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fuzz_common.h"
#include "fuzz/script_guard.h"
#include "interpreter/automation.h"
#include "interpreter/form_events.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/script_parser.h"
#include "platform/variant/conversion.h"
#include "tools/pasrun/value_text.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Finding;
using fuzz::Guarded;
using interpreter::TScriptFm;

// Statements (and ";" of blocks) one text may run before it is stopped.
constexpr long kStatementBudget = 20000;

// Unit files in the scratch folder, so that "uses" of a plain name finds a file.
const std::map<std::string, std::string>& ScratchFiles() {
  static const std::map<std::string, std::string> files = {
      {"Lib.pas",
       "unit Lib;\r\nvar Counter: integer;\r\nconst Rate = 0.18;\r\n"
       "function Twice(x): variant;\r\nbegin Result := x * 2; end;\r\n"
       "function Tax(v: double): variant;\r\nbegin Counter := Counter + 1; Result := v * Rate; end;\r\n"
       "end.\r\n"},
      {"Other.pas",
       "unit Other;\r\nuses Lib;\r\ntype TPair = record a, b: integer; end;\r\n"
       "function Sum(p, q): variant;\r\nbegin Result := Twice(p) + q; end;\r\nend.\r\n"},
  };
  return files;
}

fs::path g_scratch;

void CheckScratchUnchanged() {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(g_scratch)) {
    ++count;
    const auto known = ScratchFiles().find(entry.path().filename().string());
    if (known == ScratchFiles().end())
      Finding("a file appeared in the scratch folder: " + entry.path().string());
    if (!entry.is_regular_file() || entry.file_size() != known->second.size())
      Finding("a scratch file changed: " + entry.path().string());
  }
  if (count != ScratchFiles().size()) Finding("a scratch file disappeared");
  if (fs::current_path() != g_scratch) Finding("the current folder changed");
}

const char kFormFile[] =
    "object Form1: TForm1\r\n  Caption = 'Form'\r\n  OnCreate = FormCreate\r\n"
    "  object Button1: TButton\r\n    Caption = 'OK'\r\n    OnClick = Button1Click\r\n  end\r\nend\r\n";

// The form file, and the budget of statements and memory.
void Prepare(TScriptFm& fm) {
  fm.OnCreateDfmStream = [](TScriptFm&, const std::string&, std::unique_ptr<std::istream>& stream,
                            bool& done) {
    stream = std::make_unique<std::istringstream>(kFormFile);
    done = true;
  };
  fuzz::LimitStatements(fm, kStatementBudget);
}

// A loop whose body holds no statement ("repeat until False") never reaches OnStatement; such
// texts are left out rather than run until the time-out.
bool HasEmptyRepeat(const std::string& text) {
  interpreter::TScriptParser lexer;
  lexer.SetSource(text);
  std::string previous;
  std::string token;
  try {
    for (int i = 0; i < 1000000; ++i) {
      lexer.ScanRawToken(token);
      if (token.empty()) return false;
      if (token.size() == 5 && previous.size() == 6 && strncasecmp(token.c_str(), "until", 5) == 0 &&
          strncasecmp(previous.c_str(), "repeat", 6) == 0)
        return true;
      previous = token;
    }
  } catch (const std::exception&) {
    // A lexer error: the run below reports it.
  }
  return false;
}

const char kKnownDecision[] =
    "unit Unit1; \r\nfunction Decide(cds):variant; \r\nbegin \r\n  Result := 0; \r\n"
    " if (12.5 > 10) and ('SP' = 'SP') then\r\n     Result := 1;\r\nend; \r\nend. \r\n";

void RunDecision(const std::string& text) {
  TScriptFm fm;
  Prepare(fm);
  fm.SetSourceText(text);
  if (Guarded("CompileUnit", [&] { fm.CompileUnit(); })) {
    for (int i = 0; i < 2; ++i) {
      Guarded("CallFunctionByName", [&] {
        const platform::variant::Variant r = fm.CallFunctionByName("decide");
        (void)pasrun::ValueText(r);
        // The engine reads a decision's result as an integer.
        (void)platform::variant::ToInteger(r);
      });
    }
  }
  // The editor's interpreter serves every decision: what the text left behind must not disturb the
  // next one.
  Prepare(fm);
  fm.SetSourceText(kKnownDecision);
  std::string outcome;
  try {
    fm.CompileUnit();
    outcome = pasrun::ValueText(fm.CallFunctionByName("decide"));
  } catch (const std::exception& e) {
    outcome = e.what();
  }
  if (outcome != "Integer 1") Finding("a known decision after the input gave: " + outcome);
}

void RunFormula(const std::string& text) {
  TScriptFm fm;
  Prepare(fm);
  fm.SetSourceText(text);
  if (!Guarded("RunSource", [&] { fm.RunSource(); })) return;
  (void)pasrun::ValueText(fm.ResultValue);
  // The engine reads a formula's result as currency, and the text of a value may be shown.
  Guarded("result as currency", [&] { (void)platform::variant::ToCurrency(fm.ResultValue); });
  Guarded("result as text", [&] { (void)platform::variant::ToString(fm.ResultValue); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::MakePathArgumentsAbsolute(*argc, *argv);
  g_scratch = fuzz::MakeScratchFolder("interpreter-fuzz");
  for (const auto& [file, content] : ScratchFiles())
    std::ofstream(g_scratch / file, std::ios::binary) << content;
  fs::current_path(g_scratch);
  interpreter::AllowedLibraries().Clear();
  interpreter::AutomationClasses().Clear();
  interpreter::RegisterNotifyEvent(*interpreter::GlobalAdapter());
  // What an OnCreate handler raises is shown, not passed on: here it is dropped.
  interpreter::SetFormExceptionHandler([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (HasEmptyRepeat(text)) return -1;
  RunDecision(text);
  RunFormula(text);
  CheckScratchUnchanged();
  return 0;
}
