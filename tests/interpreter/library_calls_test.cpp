// Calls of functions of external libraries against a library built for the tests: arguments and
// results by their declared types, var arguments written back, the refused types before the call,
// names that are no function of the allowed file itself, faults in the call (after which nothing of
// the library runs again), what a call may not change for its caller, and libraries that are not
// allowed, which are never loaded.

#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/ffi/fault_guard.h"
#include "interpreter/ffi/library_caller.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_fm.h"
#include "tests/interpreter/script_run.h"
#include "tests/testlib/temp_folder.h"

// A function of the test program, exported by it: a library's name look-up must not reach it. It
// leaves the same mark as a loaded KESTRUM_FFI_MARK library.
extern "C" int kestrum_test_program_function() {
  const char* path = std::getenv("KESTRUM_FFI_MARK");
  if (std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr) std::fclose(file);
  return 1;
}

namespace interpreter {
namespace {

using testing::CallText;
using testing::RunText;

std::string RealPath(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) != nullptr ? resolved : path;
}

std::string LibraryPath() {
  return RealPath(TEST_LIBRARY);
}

// The same library with only the older kind of symbol hash table.
std::string SysvHashLibraryPath() {
  return RealPath(TEST_LIBRARY_SYSV_HASH);
}

// Whether the process has the test library loaded now.
bool TestLibraryLoaded() {
  struct Search {
    std::string path;
    bool found = false;
  } search{LibraryPath()};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        char resolved[PATH_MAX];
        if (info->dlpi_name != nullptr && *info->dlpi_name != '\0' &&
            realpath(info->dlpi_name, resolved) != nullptr && s->path == resolved)
          s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

// The files of the objects the process has loaded now.
std::set<std::string> LoadedObjects() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name != nullptr ? info->dlpi_name : "");
        return 0;
      },
      &names);
  return names;
}

std::string LastCall() {
  const char* name = std::getenv("KESTRUM_FFI_LAST_CALL");
  return name != nullptr ? name : "";
}

// A unit declaring the external functions of the test library as 'testlib.dll', whose main runs
// `body`.
std::string Unit(const std::string& body) {
  return "unit U;\r\n"
         "function EchoSmall(x: smallint): integer; external 'testlib.dll' name 'echo_integer';\r\n"
         "function Add3(a: smallint; b: smallint; c: smallint): integer; external 'testlib.dll' name "
         "'add3';\r\n"
         "function EchoInt(x: integer): integer; external 'testlib.dll' name 'echo_integer';\r\n"
         "function EchoBool(x: boolean): integer; external 'testlib.dll' name 'echo_integer';\r\n"
         "function TextToInt(s: string): integer; external 'testlib.dll' name 'text_to_int';\r\n"
         "function TextByte(s: string; i: integer): integer; external 'testlib.dll' name 'text_byte';\r\n"
         "procedure BumpSmall(var x: smallint); external 'testlib.dll' name 'bump_smallint';\r\n"
         "procedure BumpInt(var x: integer); external 'testlib.dll' name 'bump_integer';\r\n"
         "procedure FlipBool(var x: boolean); external 'testlib.dll' name 'flip_boolean';\r\n"
         "procedure BumpText(var s: string); external 'testlib.dll' name 'bump_integer';\r\n"
         "function Half(x: double): integer; external 'testlib.dll' name 'echo_integer';\r\n"
         "function MinusOne: smallint; external 'testlib.dll' name 'minus_one';\r\n"
         "function IntAsBool(x: integer): boolean; external 'testlib.dll' name 'echo_integer';\r\n"
         "function IntAsDouble(x: integer): double; external 'testlib.dll' name 'echo_integer';\r\n"
         "function BothWrong(x: double): double; external 'testlib.dll' name 'echo_integer';\r\n"
         "procedure Nothing; external 'testlib.dll' name 'nothing';\r\n"
         "function Missing: integer; external 'testlib.dll' name 'no_such_function';\r\n"
         "function Sys(s: string): integer; external 'testlib.dll' name 'system';\r\n"
         "function Dl(s: string; f: integer): integer; external 'testlib.dll' name 'dlopen';\r\n"
         "function Pid: integer; external 'testlib.dll' name 'getpid';\r\n"
         "function Env: integer; external 'testlib.dll' name 'environ';\r\n"
         "function ProgramFunction: integer; external 'testlib.dll' name 'kestrum_test_program_function';\r\n"
         "function Data: integer; external 'testlib.dll' name 'test_library_data';\r\n"
         "function AccessViolation: integer; external 'testlib.dll' name 'access_violation';\r\n"
         "function BusError(s: string): integer; external 'testlib.dll' name 'bus_error';\r\n"
         "function Divide(a: integer; b: integer): integer; external 'testlib.dll' name 'divide';\r\n"
         "procedure IllegalInstruction; external 'testlib.dll' name 'illegal_instruction';\r\n"
         "function Recurse(x: integer): integer; external 'testlib.dll' name 'recurse';\r\n"
         "function IntAsText(x: integer): integer; external 'testlib.dll' name 'text_to_int';\r\n"
         "function ByIndex: integer; external 'testlib.dll' index 3;\r\n"
         "function Other: integer; external 'other.dll' name 'echo_integer';\r\n"
         "function AbortProcess: integer; external 'testlib.dll' name 'abort_process';\r\n"
         "function FaultHoldingLock: integer; external 'testlib.dll' name 'fault_holding_lock';\r\n"
         "function ResolvedByFault: integer; external 'testlib.dll' name 'resolved_by_fault';\r\n"
         "function RoundUpward: integer; external 'testlib.dll' name 'round_upward';\r\n"
         "function RoundUpwardAndFault: integer; external 'testlib.dll' name 'round_upward_and_fault';\r\n"
         "function OwnIfunc(x: integer): integer; external 'testlib.dll' name 'own_ifunc';\r\n"
         "function NoType(x: integer): integer; external 'testlib.dll' name 'notype_entry';\r\n"
         "function LibcIfunc(s: string): integer; external 'testlib.dll' name 'libc_ifunc';\r\n"
         "function Throw: integer; external 'testlib.dll' name 'throw_exception';\r\n"
         "function Wait(s: string): integer; external 'testlib.dll' name 'wait_forever';\r\n"
         "function main: variant;\r\nvar x: variant; i: integer;\r\nbegin\r\n" +
         body + "\r\nend;\r\nend.";
}

// An error located where the interpreter stands after a call in the body of Unit: on the line below.
std::string Located(const std::string& message) {
  const std::string before_body = Unit("").substr(0, Unit("").find("begin\r\n"));
  const auto lines = std::count(before_body.begin(), before_body.end(), '\n');
  return "Error in unit 'U' on line " + std::to_string(lines + 3) + " : " + message;
}

// Runs the unit of `body` on `fm`: the message of the EComponentLibraryError that ends it.
std::string LibraryErrorOf(TScriptFm& fm, const std::string& body) {
  fm.SetSourceText(Unit(body));
  try {
    fm.RunSource();
  } catch (const ffi::EComponentLibraryError& e) {
    return e.what();
  }
  return "(no error)";
}

class LibraryCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    AllowedLibraries().Clear();
    ffi::InstallLibraryCaller();
    AllowedLibraries().Allow("TestLib.dll", LibraryPath());
    unsetenv("KESTRUM_FFI_LAST_CALL");
  }
  void TearDown() override { AllowedLibraries().Clear(); }
};

TEST_F(LibraryCalls, ArgumentsPassByTheirDeclaredTypes) {
  struct Case {
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      // Smallint: the low 16 bits of the value made an integer, in a 32-bit slot without sign.
      {"Result := EchoSmall(70000)", "Integer 4464"},
      {"Result := EchoSmall(40000)", "Integer 40000"},
      {"Result := EchoSmall(-1)", "Integer 65535"},
      {"Result := EchoSmall('7')", "Integer 7"},
      {"Result := Add3(1, 40000, 0)", "Integer 40001"},
      // Integer; Boolean as an integer, True being -1.
      {"Result := EchoInt('12')", "Integer 12"},
      {"Result := EchoBool(True)", "Integer -1"},
      {"Result := EchoBool(False)", "Integer 0"},
      // String: a NUL-terminated single-byte text, a number as its decimal text.
      {"Result := TextToInt(123)", "Integer 123"},
      {"Result := TextByte('A\xE7o', 1)", "Integer 3231"},
      // var: a temporary of the declared type, made from the argument and written back after.
      {"x := 5; BumpSmall(x); Result := x", "Smallint 6"},
      {"x := 32767; BumpSmall(x); Result := x", "Smallint -32768"},
      {"x := '41'; BumpInt(x); Result := x", "Integer 42"},
      {"i := 9; BumpInt(i); Result := i", "Integer 10"},
      {"x := True; FlipBool(x); Result := x", "Boolean False"},
      {"x := False; FlipBool(x); Result := x", "Boolean True"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunText(Unit(c.body)), c.expected) << c.body;
}

TEST_F(LibraryCalls, ResultsByTheirDeclaredTypes) {
  struct Case {
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"Result := MinusOne", "Word 65535"},          {"Result := IntAsBool(2)", "Boolean True"},
      {"Result := IntAsBool(256)", "Boolean False"}, {"Result := IntAsBool(0)", "Boolean False"},
      {"Result := EchoInt(-7)", "Integer -7"},       {"Result := Nothing", "Null"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunText(Unit(c.body)), c.expected) << c.body;
  // Each call loads the library and frees it again.
  EXPECT_FALSE(TestLibraryLoaded());
}

TEST_F(LibraryCalls, RefusedTypesFailBeforeTheCallWithoutLocation) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"Result := Half(2)", "Invalid type of argument in call to function 'echo_integer'"},
      {"x := 'a'; BumpText(x)", "Invalid type of argument in call to function 'bump_integer'"},
      {"Result := IntAsDouble(2)", "Invalid type of result in call to function 'echo_integer'"},
      // The arguments are prepared before the result type is looked at.
      {"Result := BothWrong(2)", "Invalid type of argument in call to function 'echo_integer'"},
      // A conversion that fails arrives the same way.
      {"Result := EchoInt('abc')", "Could not convert"},
  };
  for (const Case& c : cases) {
    TScriptFm fm;
    const std::string message = LibraryErrorOf(fm, c.body);
    EXPECT_EQ(message.find(c.message), 0u) << c.body << ": " << message;
    EXPECT_EQ(LastCall(), "") << c.body;
  }
}

// A name is looked up among the functions that the allowed file itself defines: what its
// dependencies define (the C library, the loader), the test program's own functions, data and
// unknown names are error 187, and nothing is called or loaded.
TEST_F(LibraryCalls, NamesFindOnlyFunctionsOfTheAllowedFileItself) {
  const testlib::TempFolder folder;
  const std::string mark = folder.path() + "mark";
  setenv("KESTRUM_FFI_MARK", mark.c_str(), 1);
  const auto notFound = [](const std::string& name) {
    return Located("Can't get proc address for function '" + name + "'");
  };
  struct Case {
    std::string body;
    std::string expected;
  };
  std::vector<Case> cases = {
      {"Result := EchoInt(5)", "Integer 5"},
      {"Result := Sys('touch " + mark + "')", notFound("system")},
      {"Result := Dl('" + std::string(LOADED_MARK_LIBRARY) + "', 2)", notFound("dlopen")},
      {"Result := Pid", notFound("getpid")},
      {"Result := Env", notFound("environ")},
      {"Result := ProgramFunction", notFound("kestrum_test_program_function")},
      {"Result := Data", notFound("test_library_data")},
      {"Result := Missing", notFound("no_such_function")},
      // A resolver that the look-up runs chooses the function: one of the file's own counts, one of
      // the C library does not.
      {"Result := OwnIfunc(5)", "Integer 15"},
      {"Result := LibcIfunc('touch " + mark + "')", notFound("libc_ifunc")},
  };
#if defined(__x86_64__)
  // An entry written in assembly, without a symbol type.
  cases.push_back({"Result := NoType(5)", "Integer 15"});
#endif
  // Found through either kind of symbol hash table the file may have.
  for (const std::string& library : {LibraryPath(), SysvHashLibraryPath()}) {
    AllowedLibraries().Clear();
    ffi::InstallLibraryCaller();
    AllowedLibraries().Allow("TestLib.dll", library);
    for (const Case& c : cases) {
      const std::set<std::string> loaded = LoadedObjects();
      EXPECT_EQ(RunText(Unit(c.body)), c.expected) << library << ": " << c.body;
      EXPECT_EQ(LoadedObjects(), loaded) << library << ": " << c.body;
      EXPECT_FALSE(std::filesystem::exists(mark)) << library << ": " << c.body;
    }
  }
  unsetenv("KESTRUM_FFI_MARK");
}

// Runs `check` in a process of its own and expects no complaint from it: a fault leaves its library
// refused for the rest of the process. The child tells its complaint on stderr; an alarm ends it if
// it hangs.
void ExpectInChild(const std::function<std::string()>& check) {
  EXPECT_EXIT(
      {
        alarm(60);
        const std::string complaint = check();
        std::fputs(complaint.c_str(), stderr);
        std::exit(complaint.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A fault while the library is loaded, while its function is looked up or while it runs ends the
// call with an error. The library stays loaded; every later call of it is refused at once, without
// any of its code running; the same interpreter goes on, with the caller's floating-point rounding;
// and the process ends without the library's destructors (one of them would wait for ever for the
// lock that a faulted function holds).
TEST_F(LibraryCalls, AFaultLeavesNothingOfTheLibraryToRunAgain) {
  const testlib::TempFolder folder;
  struct Case {
    std::string body;
    std::string message;
    bool faultOnLoad = false;
  };
  const Case cases[] = {
      {"Result := AccessViolation", "Access violation in call to function 'access_violation'"},
      {"Result := BusError('" + folder.path() + "empty')", "Bus error in call to function 'bus_error'"},
      {"Result := Divide(1, 0)", "Arithmetic fault in call to function 'divide'"},
      {"IllegalInstruction", "Illegal instruction in call to function 'illegal_instruction'"},
      {"Result := AbortProcess", "Abort in call to function 'abort_process'"},
      // Its stack used up.
      {"Result := Recurse(100000000)", "Access violation in call to function 'recurse'"},
      // Declared with an integer where the function takes a text, which it reads as an address.
      {"Result := IntAsText(5)", "Access violation in call to function 'text_to_int'"},
      {"Result := FaultHoldingLock", "Access violation in call to function 'fault_holding_lock'"},
      {"Result := RoundUpwardAndFault", "Access violation in call to function 'round_upward_and_fault'"},
      // The resolver that chooses the function, run by the look-up.
      {"Result := ResolvedByFault", "Access violation in call to function 'resolved_by_fault'"},
      // A constructor, run by the loading.
      {"Result := EchoInt(3)", "Access violation in call to function 'echo_integer'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ExpectInChild([&] {
      if (c.faultOnLoad) setenv("KESTRUM_FFI_FAULT_ON_LOAD", "1", 1);
      std::string complaint;
      const auto expect = [&](const std::string& what, const std::string& got, const std::string& wanted) {
        if (got != wanted) complaint += what + ": " + got + " instead of " + wanted + "\n";
      };
      TScriptFm fm;
      expect("the fault", LibraryErrorOf(fm, c.body), c.message);
      expect("the first fault", FirstLibraryFault(), c.message);
      const std::string ran = LastCall();
      expect(
          "a second call", LibraryErrorOf(fm, "Result := EchoInt(3)"),
          "Call to function 'echo_integer' refused: library 'testlib.dll' faulted earlier in this process");
      expect("what ran last", LastCall(), ran);
      expect("loaded", TestLibraryLoaded() ? "yes" : "no", "yes");
      fm.SetSourceText(Unit("Result := 1 / 3 * 3 = 1"));
      fm.CompileUnit();
      expect("the interpreter after it", CallText(fm, "main"), "Boolean True");
      return complaint;
    });
  }
}

// A signal that another process sends while a call runs (kill -SEGV) is no fault of the call: it
// goes where it would have gone without the call, here to a handler that ends the process.
TEST_F(LibraryCalls, ASignalSentFromOutsideIsNoFaultOfTheCall) {
  const testlib::TempFolder folder;
  const std::string mark = folder.path() + "waiting";
  EXPECT_EXIT(
      {
        alarm(60);
        struct sigaction handler {};
        handler.sa_handler = [](int) { std::_Exit(42); };
        sigaction(SIGSEGV, &handler, nullptr);
        if (fork() == 0) {
          for (int n = 0; n < 1200 && !std::filesystem::exists(mark); ++n) usleep(50000);
          kill(getppid(), SIGSEGV);
          _exit(0);
        }
        TScriptFm fm;
        std::fputs(LibraryErrorOf(fm, "Result := Wait('" + mark + "')").c_str(), stderr);
        std::exit(1);
      },
      ::testing::ExitedWithCode(42), "");
}

// A library that changes the floating-point rounding changes nothing computed after its call: 1/3
// rounded upward, times 3 rounded upward again, would no longer be 1.
TEST_F(LibraryCalls, TheCallerKeepsItsFloatingPointRounding) {
  EXPECT_EQ(RunText(Unit("Result := 1 / 3 * 3 = 1")), "Boolean True");
  EXPECT_EQ(RunText(Unit("RoundUpward; Result := 1 / 3 * 3 = 1")), "Boolean True");
  EXPECT_EQ(LastCall(), "round_upward");
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// An exception that leaves the called function reaches the caller as the call's error, with its
// message; it is no fault: the library is freed, and called again.
TEST_F(LibraryCalls, AnExceptionOfTheCalledFunctionIsTheCallsError) {
  TScriptFm fm;
  EXPECT_EQ(LibraryErrorOf(fm, "Result := Throw"), "exception from the library");
  EXPECT_FALSE(TestLibraryLoaded());
  EXPECT_EQ(RunText(Unit("Result := EchoInt(3)")), "Integer 3");
  EXPECT_EQ(FirstLibraryFault(), "");
}

// Faults outside a guarded call, on another thread while one runs or after it, go where they went
// before: to the handler there was, or to the default action (or the sanitizer's report).
TEST(FaultGuard, FaultsElsewhereKeepTheirDisposition) {
  static int* volatile nowhere = reinterpret_cast<int*>(8);
  const auto faultOnAnotherThread = [] {
    ffi::RunGuarded([](void*) { std::thread([] { *nowhere = 1; }).join(); }, nullptr);
  };
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_DEATH(faultOnAnotherThread(), "AddressSanitizer: SEGV");
#else
  EXPECT_EXIT(faultOnAnotherThread(), ::testing::KilledBySignal(SIGSEGV), "");
#endif

  struct sigaction handler {};
  handler.sa_handler = [](int) { std::_Exit(42); };
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGSEGV, &handler, &before), 0);
  EXPECT_EXIT(faultOnAnotherThread(), ::testing::ExitedWithCode(42), "");
  // A guarded call leaves the disposition as it found it.
  EXPECT_EQ(ffi::RunGuarded([](void*) {}, nullptr), 0);
  struct sigaction after {};
  sigaction(SIGSEGV, &before, &after);
  EXPECT_EQ(after.sa_handler, handler.sa_handler);
}

// However an inner guarded call ends (a return, a fault, an exception through it), a fault after it
// in the outer call comes back to the outer one; an exception passes the guard to its caller.
TEST(FaultGuard, EveryWayOutOfAnInnerCallLeavesTheOuterOneGuarded) {
  static int* volatile nowhere = reinterpret_cast<int*>(8);
  using Call = void (*)(void*);
  struct Inner {
    const char* how;
    Call call;
  };
  const Inner inners[] = {
      {"returned", [](void*) {}},
      {"faulted", [](void*) { *nowhere = 1; }},
      {"left by an exception", [](void*) { throw std::runtime_error("inner"); }},
  };
  for (const Inner& inner : inners) {
    Call call = inner.call;
    const int outer = ffi::RunGuarded(
        [](void* context) {
          try {
            ffi::RunGuarded(*static_cast<Call*>(context), nullptr);
          } catch (const std::runtime_error&) {
          }
          *nowhere = 1;
        },
        &call);
    EXPECT_EQ(outer, SIGSEGV) << inner.how;
  }
  EXPECT_THROW(ffi::RunGuarded([](void*) { throw std::runtime_error("outer"); }, nullptr),
               std::runtime_error);
}

TEST_F(LibraryCalls, MissingFunctionsAndLibrariesAreLocatedErrors) {
  struct Case {
    const char* body;
    const char* message;
  };
  // Located at the current position: the token after the call, on the line below.
  const Case cases[] = {
      {"Result := ByIndex", "Can't get proc address for function ''"},
      {"Result := Other", "Error loading library 'other.dll'"},
      {"Result := EchoInt", "Not enough parameters"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunText(Unit(c.body)), Located(c.message)) << c.body;

  // A library that is not allowed is never loaded, whatever its declared name says.
  AllowedLibraries().Clear();
  ffi::InstallLibraryCaller();
  const std::string declared_by_path = "unit U;\r\nfunction E(x: integer): integer; external '" +
                                       LibraryPath() +
                                       "' name 'echo_integer';\r\nfunction main: variant;\r\nbegin\r\n"
                                       "Result := E(1)\r\nend;\r\nend.";
  for (const std::string& text : {Unit("Result := EchoInt(1)"), declared_by_path}) {
    EXPECT_NE(RunText(text).find("Error loading library"), std::string::npos);
    EXPECT_FALSE(TestLibraryLoaded());
    EXPECT_EQ(LastCall(), "");
  }
}

TEST_F(LibraryCalls, FreeingTheLibraryKeepsTheCallsErrno) {
  TScriptArgs args;
  args.ArgValues[0] = platform::variant::Variant::FromInteger(42);
  args.ArgCount = 1;
  TParamTypes types{};
  types[0] = platform::variant::varInteger;
  platform::variant::Variant result;
  errno = 0;
  ffi::LoadAndCallLibraryFunction("testlib.dll", LibraryPath(), "set_errno", args, result,
                                  platform::variant::varInteger, types);
  EXPECT_EQ(errno, 42);
  EXPECT_EQ(LastCall(), "set_errno");
}

}  // namespace
}  // namespace interpreter
