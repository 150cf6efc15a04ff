// The statement interpreter: every statement form, loops and their control variables, case,
// try/except/finally, raise, and the declarations of a function body. Each case is the body of a
// unit's main function (line 4 of the text when it declares nothing); the result is main's.

#include <gtest/gtest.h>

#include <string>

#include "interpreter/exception_object.h"
#include "interpreter/script_adapter.h"
#include "tests/interpreter/script_run.h"

namespace interpreter::testing {
namespace {

struct Case {
  const char* body;
  const char* expected;  // the result as pasrun prints it, or the exact message
};

const char* const kVars = "var i, n, s, x, y: variant;\r\n";  // the body is then on line 5

void RunBodies(const Case* cases, std::size_t count, const std::string& decls = kVars) {
  for (std::size_t i = 0; i < count; ++i)
    EXPECT_EQ(RunText(MainUnit(cases[i].body, decls)), cases[i].expected) << cases[i].body;
}

TEST(Statements, IfAndBlocks) {
  const Case cases[] = {
      {"if 1 > 0 then Result := 1 else Result := 2;", "Integer 1"},
      {"if 1 < 0 then Result := 1 else Result := 2;", "Integer 2"},
      {"Result := 0; if False then Result := undeclared + 'a';",
       "Integer 0"},                            // skipped text is not evaluated
      {"begin Result := 3 end;", "Integer 3"},  // no ";" needed before "end"
      {"if 1 then Result := 1;", "Error in unit 'U' on line 5 : Type of expression must be boolean"},
      {"begin if True then x := 1; else x := 2; end;",
       "Error in unit 'U' on line 5 : Statement expected but 'else' found"},
      {"x = 5;", "Error in unit 'U' on line 5 : ';' expected but '=' found"},
      {"z := 1;", "Error in unit 'U' on line 5 : Undeclared Identifier 'z'"},
      {"Result := 1; exit; Result := 2;", "Integer 1"},
      {"break;", "Error in unit 'U' on line 5 : ';' expected but 'break' found"},
  };
  RunBodies(cases, std::size(cases));
}

TEST(Statements, Loops) {
  const Case cases[] = {
      // for: bounds evaluated once, the control variable holds the last value.
      {"s := 0; for i := 1 to 3 do s := s + i; Result := s * 10 + i;", "Integer 63"},
      {"i := 7; for i := 3 to 1 do i := 0; Result := i;", "Integer 7"},
      {"s := 0; for i := 3 downto 1 do s := s * 10 + i; Result := s;", "Integer 321"},
      {"n := 0; for i := 1 to 3 do begin i := 10; n := n + 1; end; Result := n;", "Integer 3"},
      {"n := 0; for i := 1 to 5 do begin if i = 3 then break; n := n + 1; end; Result := n;", "Integer 2"},
      {"n := 0; for i := 1 to 5 do begin if i < 3 then continue; n := n + 1; end; Result := n;", "Integer 3"},
      {"for i := 1 to 2.5 do ;", "Error in unit 'U' on line 5 : Type of expression must be integer"},
      {"for z := 1 to 2 do ;", "Error in unit 'U' on line 5 : Undeclared Identifier 'z'"},
      // while: break leaves the loop, continue goes on with the condition.
      {"i := 0; while i < 10 do begin i := i + 1; if i = 5 then break; end; Result := i;", "Integer 5"},
      {"i := 0; n := 0; while i < 10 do begin i := i + 1; if i mod 2 = 0 then continue; n := n + 1; end; "
       "Result := n * 100 + i;",
       "Integer 510"},
      {"while 1 do ;", "Error in unit 'U' on line 5 : Type of expression must be boolean"},
      // repeat: the body runs before the condition is tested.
      {"i := 0; repeat i := i + 1; until i >= 3; Result := i;", "Integer 3"},
      {"i := 0; repeat i := i + 1 until i >= 3; Result := i;", "Integer 3"},  // no ";" before until
      {"i := 0; repeat begin i := i + 1 end until i = 2; Result := i;", "Integer 2"},
      {"i := 0; repeat i := i + 1; if i = 2 then break; until False; Result := i;", "Integer 2"},
      // continue in a repeat goes on with the condition.
      {"i := 0; n := 0; repeat i := i + 1; if i < 3 then continue; n := n + 1; until i >= 5; Result := n;",
       "Integer 3"},
      {"repeat i := 1; until 5;", "Error in unit 'U' on line 5 : Type of expression must be boolean"},
      {"repeat i := 1;", "Error in unit 'U' on line 7 : 'until' expected but End of File found"},
  };
  RunBodies(cases, std::size(cases));
}

TEST(Statements, Case) {
  const Case cases[] = {
      {"x := 4; y := 0; case x of 1, 3..5: y := 1; 4: y := 2; else y := 3; end; Result := y;", "Integer 1"},
      {"x := 7; y := 0; case x of 1, 3..5: y := 1; 4: y := 2; else y := 3; end; Result := y;", "Integer 3"},
      {"x := 2; y := 0; case x of 1, 3..5: y := 1; 4: y := 2; end; Result := y;", "Integer 0"},
      {"x := 4; y := 0; case x of 4: y := 2 end; Result := y;", "Integer 2"},  // a branch directly before end
      {"x := 5; y := 0; case x of 4: y := 2 else y := 9 end; Result := y;", "Integer 9"},
      {"x := 1; case x of -1: y := 1; end;", "Error in unit 'U' on line 5 : 'end' expected but '-' found"},
      {"x := 'a'; case x of 1: y := 1; end;",
       "Error in unit 'U' on line 5 : Type of expression must be integer"},
      {"n := 0; for i := 1 to 3 do case i of 2: break; end; Result := i;", "Integer 2"},
  };
  RunBodies(cases, std::size(cases));
}

TEST(Statements, TryExceptFinally) {
  const Case cases[] = {
      // The finally part runs, then the error of the try part goes on (here to an outer handler).
      {"y := 0; try try x := undeclared; finally y := 1; end; except y := y + 10; end; Result := y;",
       "Integer 11"},
      {"y := 0; try x := undeclared; finally y := 1; end;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'undeclared'"},
      // An except part handles the error; the rest of the try part does not run.
      {"y := 0; try x := undeclared; y := 5; except y := 2; end; Result := y;", "Integer 2"},
      {"y := 0; try y := 1 except y := 2 end; Result := y;", "Integer 1"},
      // The rest of the try part is skipped up to finally, also without a ";" before it.
      {"y := 0; try try x := undeclared; y := 5 finally y := y + 1 end; except end; Result := y;",
       "Integer 1"},
      // An error inside an if condition is skipped over like any other.
      {"y := 0; try if undeclared then y := 1 else y := 2; y := 3; except y := 4; end; Result := y;",
       "Integer 4"},
      {"try x := undeclared; except raise; end;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'undeclared'"},
      // An error raised inside an except part is not lost.
      {"try x := undeclared; except y := alsoundeclared; end; Result := 1;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'alsoundeclared'"},
      {"raise;", "Error in unit 'U' on line 5 : Re-raising an exception only allowed in exception handler"},
      {"raise 5;", "Error in unit 'U' on line 5 : Class type required"},
      // A unit reached by its name is no exception object; raising it is refused.
      {"raise U;", "Error in unit 'U' on line 5 : Class type required"},
      {"try x := undeclared; except on E: Exception do y := 1; end;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'Exception'"},
      // break and exit in a try part run the finally part first.
      {"n := 0; for i := 1 to 3 do try if i = 2 then break; finally n := n + 1; end; Result := n * 10 + i;",
       "Integer 22"},
      {"Result := 1; try exit; finally Result := 2; end; Result := 3;", "Integer 2"},
  };
  RunBodies(cases, std::size(cases));
}

// "on" handlers match by class; a host names the exception classes by registering them. The
// registrations go into the process-wide registry, which a run does not empty.
class OnHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalAdapter()->RegisterClassReference({}, ExceptionClassInfo(), "Exception");
    GlobalAdapter()->RegisterClassReference({}, ScriptErrorClassInfo(), "EScriptError");
    GlobalAdapter()->RegisterClassReference({}, &kOtherClass, "EOther");
  }
  void TearDown() override { GlobalAdapter()->ClearRegisteredEntries(); }

  static constexpr ScriptClassInfo kOtherClass{"EOther", nullptr};
};

TEST_F(OnHandlers, FirstMatchingHandlerRuns) {
  const Case cases[] = {
      {"y := 0; try x := undeclared; except on E: EOther do y := 1; on E: EScriptError do y := 2; end; "
       "Result := y;",
       "Integer 2"},
      {"y := 0; try x := undeclared; except on E: Exception do y := 3 end; Result := y;", "Integer 3"},
      {"y := 0; try x := undeclared; except on EOther do y := 1; else y := 4 end; Result := y;", "Integer 4"},
      // No handler fits: the error goes on.
      {"try x := undeclared; except on E: EOther do y := 1; end;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'undeclared'"},
      // The handler's variable is the exception: raising it raises the same error again.
      {"try x := undeclared; except on E: Exception do raise E; end;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'undeclared'"},
      {"try x := undeclared; except on E: Exception do raise; end;",
       "Error in unit 'U' on line 5 : Undeclared Identifier 'undeclared'"},
      {"try x := undeclared; except on E: y do ; end;", "Error in unit 'U' on line 5 : Class type required"},
  };
  RunBodies(cases, std::size(cases));
}

TEST(Statements, Declarations) {
  const Case cases[] = {
      {"Result := i;", "Byte 0"},     // integer variables start as Byte 0
      {"Result := c;", "Integer 5"},  // a constant is a variable holding its value
      {"c := 'x'; Result := c;", "String x"},
      {"i := 2.6; Result := i;", "Integer 3"},  // converted to the declared type
      {"Result := a[2];", "Integer 0"},
      {"a[2] := 7; Result := a[1] + a[2];", "Integer 7"},
      {"Result := a[4];", "Error in unit 'U' on line 7 : Array index out of bounds"},
  };
  RunBodies(cases, std::size(cases),
            "var i: integer;\r\nconst c = 5;\r\nvar a: array [1..3] of integer;\r\n");
}

TEST(Statements, ArrayBounds) {
  // Each bound is read as the platform's strict string-to-integer conversion reads it: decimal, or
  // "$" and hexadecimal digits; a "-" token before it negates it.
  const struct {
    const char* bounds;
    const char* body;
    const char* expected;
  } cases[] = {
      {"[-5..-1]", "b[-5] := 3; Result := b[-5];", "Integer 3"},
      {"[$1..3]", "b[1] := 7; b[3] := 8; Result := b[1] + b[3];", "Integer 15"},
      {"[-$2..0]", "b[-2] := 4; Result := b[-2];", "Integer 4"},
      {"[$A..$b]", "b[11] := 5; Result := b[11];", "Integer 5"},
      {"[$1..3]", "Result := b[0];", "Error in unit 'U' on line 5 : Array index out of bounds"},
      {"[3..1]", "", "Error in unit 'U' on line 3 : Invalid array range"},
      {"[$3..1]", "", "Error in unit 'U' on line 3 : Invalid array range"},
      {"[a..b]", "", "Error in unit 'U' on line 3 : Integer Value expected but 'a' found"},
      {"[1..2,1..2,1..2,1..2,1..2,1..2,1..2,1..2,1..2,1..2,1..2]", "",
       "Error in unit 'U' on line 3 : Invalid array dimension"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunText(MainUnit(c.body, std::string("var b: array ") + c.bounds + " of integer;\r\n")),
              c.expected)
        << c.bounds;
  }
}

TEST(Statements, FunctionScopes) {
  // Parameters, Result and a var section of a source function.
  EXPECT_EQ(RunText("unit U;\r\nfunction f(a, a): variant; begin Result := a; end;\r\n"
                    "function main: variant; begin Result := f(1, 2); end;\r\nend."),
            "Error in unit 'U' on line 2 : Identifier redeclared: 'a'");
  EXPECT_EQ(RunText("unit U;\r\nfunction f: variant; var Result: integer; begin Result := 5; end;\r\n"
                    "function main: variant; begin Result := f; end;\r\nend."),
            "Integer 5");
  EXPECT_EQ(RunText("var Result: integer; begin Result := 5; end;"), "Identifier redeclared: 'Result'");
  // A var parameter writes its value back to the caller's variable.
  EXPECT_EQ(
      RunText("unit U;\r\nprocedure inc2(var v); begin v := v + 2; end;\r\n"
              "function main: variant; var x: variant; begin x := 1; inc2(x); Result := x; end;\r\nend."),
      "Integer 3");
  // A function does not see its caller's locals.
  EXPECT_EQ(RunText("unit U;\r\nfunction f: variant; begin Result := x; end;\r\n"
                    "function main: variant; var x: variant; begin x := 1; Result := f; end;\r\nend."),
            "Error in unit 'U' on line 2 : Undeclared Identifier 'x'");
  // Unit-level variables are shared by the unit's functions.
  EXPECT_EQ(RunText("unit U;\r\nvar g: integer;\r\nprocedure p; begin g := g + 5; end;\r\n"
                    "function main: variant; begin p; p; Result := g; end;\r\nend."),
            "Integer 10");
}

}  // namespace
}  // namespace interpreter::testing
