// Calls of functions of external libraries against a library built for the tests: arguments and
// results by their declared types, var arguments written back, the refused types before the call,
// names that are no function of the allowed file itself, faults in the call, and libraries that
// are not allowed, which are never loaded.

#include <gtest/gtest.h>
#include <link.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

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

std::string LibraryPath() {
  char resolved[PATH_MAX];
  return realpath(TEST_LIBRARY, resolved) != nullptr ? resolved : TEST_LIBRARY;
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
         "function main: variant;\r\nvar x: variant; i: integer;\r\nbegin\r\n" +
         body + "\r\nend;\r\nend.";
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
    return "Error in unit 'U' on line 37 : Can't get proc address for function '" + name + "'";
  };
  struct Case {
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {"Result := EchoInt(5)", "Integer 5"},
      {"Result := Sys('touch " + mark + "')", notFound("system")},
      {"Result := Dl('" + std::string(LOADED_MARK_LIBRARY) + "', 2)", notFound("dlopen")},
      {"Result := Pid", notFound("getpid")},
      {"Result := Env", notFound("environ")},
      {"Result := ProgramFunction", notFound("kestrum_test_program_function")},
      {"Result := Data", notFound("test_library_data")},
      {"Result := Missing", notFound("no_such_function")},
  };
  for (const Case& c : cases) {
    const std::set<std::string> loaded = LoadedObjects();
    EXPECT_EQ(RunText(Unit(c.body)), c.expected) << c.body;
    EXPECT_EQ(LoadedObjects(), loaded) << c.body;
    EXPECT_FALSE(std::filesystem::exists(mark)) << c.body;
  }
  unsetenv("KESTRUM_FFI_MARK");
}

// A fault in the called function ends the call with an error; the library is freed as after any
// call and the same interpreter goes on.
TEST_F(LibraryCalls, AFaultInTheCallIsAnError) {
  const testlib::TempFolder folder;
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"Result := AccessViolation", "Access violation in call to function 'access_violation'"},
      {"Result := BusError('" + folder.path() + "empty')", "Bus error in call to function 'bus_error'"},
      {"Result := Divide(1, 0)", "Arithmetic fault in call to function 'divide'"},
      {"IllegalInstruction", "Illegal instruction in call to function 'illegal_instruction'"},
      // Its stack used up.
      {"Result := Recurse(100000000)", "Access violation in call to function 'recurse'"},
      // Declared with an integer where the function takes a text, which it reads as an address.
      {"Result := IntAsText(5)", "Access violation in call to function 'text_to_int'"},
  };
  for (const Case& c : cases) {
    TScriptFm fm;
    EXPECT_EQ(LibraryErrorOf(fm, c.body), c.message) << c.body;
    EXPECT_FALSE(TestLibraryLoaded()) << c.body;
    fm.SetSourceText(Unit("Result := EchoInt(3)"));
    fm.CompileUnit();
    EXPECT_EQ(CallText(fm, "main"), "Integer 3") << c.body;
  }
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

TEST_F(LibraryCalls, MissingFunctionsAndLibrariesAreLocatedErrors) {
  struct Case {
    const char* body;
    const char* message;
  };
  // Located at the current position: the token after the call, on the line below.
  const Case cases[] = {
      {"Result := ByIndex", "Error in unit 'U' on line 37 : Can't get proc address for function ''"},
      {"Result := Other", "Error in unit 'U' on line 37 : Error loading library 'other.dll'"},
      {"Result := EchoInt", "Error in unit 'U' on line 37 : Not enough parameters"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunText(Unit(c.body)), c.message) << c.body;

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
