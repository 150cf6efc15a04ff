// Texts that once crashed the interpreter or exhausted its native stack. Each must end in its
// result or in an error message, the way the rule engine runs it: a decision is compiled and its
// "decide" called, anything else is run with RunSource.

#include <gtest/gtest.h>

#include <string>

#include "tests/interpreter/script_run.h"

namespace interpreter::testing {
namespace {

std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

struct Case {
  const char* name;
  std::string text;
  const char* expected;
  bool decision = false;  // compiled and called by "decide" instead of run
};

std::string Outcome(const Case& c) {
  return c.decision ? CallText(c.text, "decide") : RunText(c.text);
}

TEST(FuzzRegressions, TextsEndInAResultOrAnError) {
  const Case cases[] = {
      // A value wrapped in an open array a hundred thousand times over: freeing it recursed once
      // per level.
      {"nested open arrays",
       "unit U;\r\nfunction w(a): variant; begin Result := a; end;\r\n"
       "function main: variant;\r\nvar i: integer; x: variant;\r\nbegin\r\n"
       "x := 0; for i := 1 to 10000 do x := " +
           Repeat("w([", 10) + "x" + Repeat("])", 10) + "; Result := 1;\r\nend;\r\nend.",
       "Integer 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Outcome(c), c.expected) << c.name;
}

}  // namespace
}  // namespace interpreter::testing
