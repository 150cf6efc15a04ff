// Texts that once crashed the interpreter or exhausted its native stack. Each must end in its
// result or in an error message, the way the rule engine runs it: a decision is compiled and its
// "decide" called, anything else is run with RunSource.

#include <gtest/gtest.h>

#include <string>

#include "tests/interpreter/script_run.h"

namespace interpreter::testing {
namespace {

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

// Forms of nesting the fuzzer was pointed at on purpose: each ends at the nesting limit.
TEST(FuzzRegressions, DeepStatementsIndexesAndArgumentsEndInStackOverflow) {
  constexpr int kDeep = 20000;
  const auto main_unit = [](const std::string& decls, const std::string& body) {
    return "unit U;\r\nfunction f(x): variant; begin Result := x; end;\r\nfunction main: variant; " + decls +
           " begin " + body + "; end;\r\nend.";
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"indexes", main_unit("var a: array[0..1] of integer;",
                            "Result := " + Repeat("a[", kDeep) + "0" + Repeat("]", kDeep))},
      {"if", main_unit("", Repeat("if True then ", kDeep) + "Result := 1")},
      {"for", main_unit("var i: integer;", Repeat("for i := 1 to 1 do ", kDeep) + "Result := 1")},
      {"case", main_unit("", Repeat("case 1 of 1: ", kDeep) + "Result := 1" + Repeat(" end", kDeep))},
      {"repeat", main_unit("", Repeat("repeat ", kDeep) + "Result := 1" + Repeat(" until True", kDeep))},
      {"try finally", main_unit("", Repeat("try ", kDeep) + "Result := 1" + Repeat(" finally end", kDeep))},
      {"try except", main_unit("", Repeat("try ", kDeep) + "Result := x" + Repeat(" except end", kDeep))},
      {"negated calls", main_unit("", "Result := " + Repeat("-f((", kDeep) + "1" + Repeat("))", kDeep))},
      {"open arrays", main_unit("", "Result := " + Repeat("f([", kDeep) + "1" + Repeat("])", kDeep))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunText(c.text), "Error in unit 'U' on line 3 : Stack overflow") << c.name;
}

}  // namespace
}  // namespace interpreter::testing
