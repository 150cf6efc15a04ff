// pasrun: the formula interpreter's harness.
//
//   pasrun lex FILE         one line per token: kind, offset, text
//   pasrun run FILE         RunSource on the file; prints the result as "<kind> <value>"
//   pasrun call FILE NAME   CompileUnit on the file, then CallFunctionByName(NAME); output as run
//   pasrun bench [ARGS]     the interpreter benchmark (bench/), when it was built
//
// Before run or call, "--forms DIR" names the folder of script forms' form files: the form of unit
// U is DIR/U.dfm, and forms' notification events (OnClick, ...) may be bound to script functions.
// The forms have no window here.
//
// A failure prints its message on stderr and exits with 1. SIGTERM and SIGINT stop a running
// script with the interpreter's "User break" error, which fails the same way.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "interpreter/form_events.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/user_break.h"
#include "platform/text/encoding.h"
#include "tools/pasrun/token_dump.h"
#include "tools/pasrun/value_text.h"

namespace {

int Usage() {
  std::cerr
      << "usage: pasrun lex FILE | [--forms DIR] run FILE | [--forms DIR] call FILE NAME | bench [ARGS]\n";
  return 2;
}

bool ReadFile(const char* name, std::string& text) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

int Bench(int argc, char** argv) {
#ifdef PASRUN_BENCH_PATH
  std::vector<char*> args;
  args.push_back(const_cast<char*>(PASRUN_BENCH_PATH));
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(PASRUN_BENCH_PATH, args.data());
  std::perror(PASRUN_BENCH_PATH);
#else
  (void)argc;
  (void)argv;
  std::cerr << "pasrun: the benchmark was not built\n";
#endif
  return 1;
}

// Form files come from the folder, by unit name; a unit name is a plain identifier, never a path.
void UseFormFolder(interpreter::TScriptFm& fm, const std::string& folder) {
  interpreter::RegisterNotifyEvent(*interpreter::GlobalAdapter());
  fm.OnGetDfmFileName = [folder](interpreter::TScriptFm&, const std::string& unit_name,
                                 std::string& file_name, bool& done) {
    if (unit_name.empty() || unit_name.find_first_of("/\\") != std::string::npos || unit_name[0] == '.')
      return;
    file_name = (std::filesystem::path(folder) / (unit_name + ".dfm")).string();
    done = true;
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::string form_folder;
  if (argc >= 3 && std::string(argv[1]) == "--forms") {
    form_folder = argv[2];
    argv += 2;
    argc -= 2;
    if (argc < 2 || std::string(argv[1]) == "lex" || std::string(argv[1]) == "bench") return Usage();
  }
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "bench") return Bench(argc, argv);
  if (argc < 3 || (command == "call" && argc != 4) || (command != "call" && argc != 3)) return Usage();
  std::string source;
  if (!ReadFile(argv[2], source)) {
    std::cerr << "pasrun: cannot read " << argv[2] << "\n";
    return 1;
  }
  try {
    if (command == "lex") {
      pasrun::DumpTokens(source, std::cout);
      return 0;
    }
    interpreter::StopOnTerminationSignals();
    interpreter::TScriptFm fm;
    if (!form_folder.empty()) UseFormFolder(fm, form_folder);
    fm.SetSourceText(source);
    platform::variant::Variant result;
    if (command == "run") {
      fm.RunSource();
      result = fm.ResultValue;
    } else if (command == "call") {
      fm.CompileUnit();
      result = fm.CallFunctionByName(argv[3]);
    } else {
      return Usage();
    }
    std::cout << pasrun::ValueText(result) << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << platform::text::ForTerminal(e.what()) << "\n";
    return 1;
  }
}
