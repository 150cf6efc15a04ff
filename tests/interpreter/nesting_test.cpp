// Deep nesting of expressions, blocks, skipped code, types and calls ends in an interpreter error,
// never in an exhausted native stack.

#include <gtest/gtest.h>

#include <string>

#include "tests/interpreter/script_run.h"

namespace interpreter::testing {
namespace {

// Runs scripts nested far deeper than the interpreter allows and checks that each one ends in an
// error text from RunText, with no crash. It also runs nesting that stays inside the limits, to
// show that the depth checks leave ordinary scripts alone. One depth constant, applied through
// Repeat, sets the size of every deep case. A last test recurses through a script function and
// expects the run to stop with the same 200-deep message that nested while statements produce.
TEST(Nesting, DeepTextsEndInAnInterpreterError) {
  // 20000 levels is a hundred times the 200-deep limit met below, so each case here must hit a
  // depth check.
  constexpr int kDeep = 20000;
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {Repeat("(", kDeep) + "1" + Repeat(")", kDeep), "Stack overflow"},
      {Repeat("-", kDeep) + "1", "Stack overflow"},
      {Repeat("not ", kDeep) + "True", "Stack overflow"},
      {"begin " + Repeat("begin ", kDeep) + Repeat("end; ", kDeep) + "end;", "Stack overflow"},
      {"begin if False then " + Repeat("begin ", kDeep) + Repeat("end ", kDeep) + "; end;", "Stack overflow"},
      {"begin Result := f" + Repeat("(f", kDeep) + Repeat(")", kDeep) + "; end;", "Stack overflow"},
      {MainUnit("", "var a: " + Repeat("array of ", kDeep) + "integer;\r\n"),
       "Error in unit 'U' on line 3 : Stack overflow"},
      {"unit U;\r\nfunction f: variant; begin " + Repeat("begin ", kDeep) + Repeat("end; ", kDeep) +
           "end;\r\nend.",
       "Error in unit 'U' on line 2 : Stack overflow"},
  };
  // Each text is tens of thousands of characters long, so a failure prints only its first 40.
  for (const auto& c : cases) EXPECT_EQ(RunText(c.text), c.expected) << c.text.substr(0, 40);
}

TEST(Nesting, NestingWithinTheLimitsWorks) {
  // 200 nested while statements fit the saved parser states; a 201st does not.
  const auto whiles = [](int count) {
    // The innermost body sets i to 1, so every enclosing condition then fails and Result := 1 runs
    // after all the loops at any count.
    return "var i: integer; begin i := 0; " + Repeat("while i < 1 do ", count) + "i := 1; Result := i; end;";
  };
  EXPECT_EQ(RunText(whiles(200)), "Integer 1");
  EXPECT_EQ(RunText(whiles(201)),
            "Internal interpreter error: statements or calls nested more than 200 deep");
  // 60 parentheses and 500 nested blocks stay under the depth that gives "Stack overflow", so both
  // still yield a value.
  EXPECT_EQ(RunText(Repeat("(", 60) + "1" + Repeat(")", 60)), "Integer 1");
  EXPECT_EQ(RunText("begin Result := 1; " + Repeat("begin ", 500) + Repeat("end; ", 500) + "end;"),
            "Integer 1");
}

TEST(Nesting, RecursiveCallsEndAtTheSavedStates) {
  const auto recursion = [](int depth) {
    return "unit U;\r\nfunction f(n): variant;\r\nbegin if n = 0 then Result := 0 else Result := f(n - 1) + "
           "1; end;\r\n"
           "function main: variant; begin Result := f(" +
           std::to_string(depth) + "); end;\r\nend.";
  };
  EXPECT_EQ(RunText(recursion(150)), "Integer 150");
  EXPECT_EQ(
      RunText(recursion(100000)),
      "Error in unit 'U' on line 3 : Internal interpreter error: statements or calls nested more than 200 "
      "deep");
}

}  // namespace
}  // namespace interpreter::testing
