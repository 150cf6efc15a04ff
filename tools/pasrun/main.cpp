// pasrun: the formula interpreter's harness.
//
//   pasrun lex FILE         one line per token: kind, offset, text
//   pasrun run FILE         RunSource on the file; prints the result as "<kind> <value>"
//   pasrun call FILE NAME   CompileUnit on the file, then CallFunctionByName(NAME); output as run
//   pasrun bench [ARGS]     the interpreter benchmark (bench/), when it was built
//
// A failure prints its message on stderr and exits with 1. SIGTERM and SIGINT stop a running
// script with the interpreter's "User break" error, which fails the same way.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "interpreter/script_fm.h"
#include "interpreter/user_break.h"
#include "platform/text/encoding.h"
#include "tools/pasrun/token_dump.h"
#include "tools/pasrun/value_text.h"

namespace {

int Usage() {
  std::cerr << "usage: pasrun lex FILE | run FILE | call FILE NAME | bench [ARGS]\n";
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

}  // namespace

int main(int argc, char** argv) {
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
