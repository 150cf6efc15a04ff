// Interpreter errors: messages as the user reads them, located and unlocated, and the message
// templates with their Format subset.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "interpreter/error_table.h"
#include "interpreter/format.h"
#include "interpreter/script_error.h"

namespace interpreter {
namespace {

// A text whose first 40 characters hold two carriage returns (the second pair of lines uses LF
// only, which does not count).
const std::string kText = "unit Unit1;\r\nfunction Test: variant;\r\nbegin\n  Result := Foo;\nend;";
static_assert(sizeof("unit Unit1;\r\nfunction Test: variant;\r\nbe") - 1 == 40);

// Besides the count, each code must be strictly greater than the one before it, so no code is
// duplicated.
TEST(ScriptErrors, TableHoldsFiftyThreeTemplatesByAscendingCode) {
  EXPECT_EQ(InterpreterErrorTable.size(), 53u);
  for (std::size_t i = 1; i < InterpreterErrorTable.size(); ++i)
    EXPECT_LT(InterpreterErrorTable[i - 1].Code, InterpreterErrorTable[i].Code);
  // Each template is compared verbatim, spaces and quotes included.
  const std::pair<int, const char*> samples[] = {
      {0, "Ok"},
      {5, "Error in unit '%0:s' on line %1:d : %2:s"},
      {6, "External error in unit '%0:s' on line %1:d : %2:s"},
      {107, " not allowed before else"},
      {187, "Can't get proc address for function '%s'"},
      {306, "Integer Constant'"},
      {401, "Implementation of unit not found"},
  };
  for (const auto& [code, text] : samples) {
    std::string message = "unchanged";
    ErrorMessageOf(code, message);
    EXPECT_EQ(message, text);
  }
  std::string message = "unchanged";
  // Code 102 has no entry in the table, so the out-parameter keeps whatever it held before the
  // call.
  ErrorMessageOf(102, message);
  EXPECT_EQ(message, "unchanged");
}

// Each case builds an error directly from a code, a position and two arguments. The message is the
// code's template filled with those arguments.
TEST(ScriptErrors, MessageIsTheTemplateFormattedWithTheArguments) {
  const struct {
    int code;
    std::string first, second, message;
  } cases[] = {
      {104, "Foo", "", "Undeclared Identifier 'Foo'"},
      {103, "')'", "End of File", "')' expected but End of File found"},
      {103, "'to' or 'downto'", "';'", "'to' or 'downto' expected but ';' found"},
      {201, "Open", "denied", "Calling 'Open' failed: 'denied'"},
      {2, "", "", "Internal interpreter error: "},
      {101, "surplus", "ignored", "Error in remark"},
      {999, "x", "y", ""},  // no template for the code
  };
  // Surplus arguments are ignored (code 101), and a code with no template gives an empty message.
  // Until LocateError runs, Line is 0 and UnitName is empty.
  for (const auto& c : cases) {
    const EScriptError e(c.code, 7, c.first, c.second);
    EXPECT_EQ(e.what(), c.message);
    EXPECT_EQ(e.RawMessage, c.message);
    EXPECT_EQ(e.Code, c.code);
    EXPECT_EQ(e.Position, 7);
    EXPECT_FALSE(e.Located);
    EXPECT_EQ(e.Line, 0);
    EXPECT_EQ(e.UnitName, "");
  }
}

// FAIL is reached only if no EScriptError escapes the call. The second argument, not given here,
// comes out empty.
TEST(ScriptErrors, RaiseThrowsTheErrorWithEmptyMissingArguments) {
  try {
    RaiseInterpreterError(111, -1, "x");
  } catch (const EScriptError& e) {
    EXPECT_STREQ(e.what(), "Identifier redeclared: 'x'");
    EXPECT_EQ(e.Position, -1);
    EXPECT_EQ(e.SecondArg, "");
    return;
  }
  FAIL();
}

TEST(ScriptErrors, LocatedMessageNamesUnitAndLineCountedFromCarriageReturns) {
  EScriptError e(104, 40, "Foo");
  LocateError(e, {0, kText}, "Unit1");
  EXPECT_TRUE(e.Located);
  EXPECT_EQ(e.Line, 3);
  EXPECT_EQ(e.UnitName, "Unit1");
  EXPECT_STREQ(e.what(), "Error in unit 'Unit1' on line 3 : Undeclared Identifier 'Foo'");
  EXPECT_EQ(e.RawMessage, "Undeclared Identifier 'Foo'");

  // Located once, the error keeps unit, line and message whatever handlers it passes later.
  LocateError(e, {0, "x\r\r\r\r\r"}, "Other");
  // This text has five carriage returns, but the line stays at 3: a second LocateError changes
  // nothing.
  EXPECT_EQ(e.Line, 3);
  EXPECT_STREQ(e.what(), "Error in unit 'Unit1' on line 3 : Undeclared Identifier 'Foo'");
}

TEST(ScriptErrors, LineOfPosition) {
  const std::string text = "a\rb\r\nc\nd";
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 3}, {8, 3}, {9, 0}, {-5, 0}};
  for (const auto& [position, line] : cases) EXPECT_EQ(LineOfPosition(text, position), line) << position;
  EXPECT_EQ(LineOfPosition("one\ntwo\nthree", 12), 1);  // line feeds alone: always line 1
}

TEST(ScriptErrors, UnknownPositionBecomesTheCurrentOneAndEmptyUnitLeavesItUnlocated) {
  // A position of -1 takes the handler's current position, 35. With an empty unit name the error
  // stays unlocated and keeps the bare message.
  EScriptError e(53, -1);
  LocateError(e, {35, kText}, "");
  EXPECT_FALSE(e.Located);
  EXPECT_EQ(e.Position, 35);
  EXPECT_STREQ(e.what(), "Type mismatch");

  // A later handler that knows the unit locates it at the position filled in before.
  LocateError(e, {60, kText}, "Unit1");
  EXPECT_EQ(e.Position, 35);
  EXPECT_STREQ(e.what(), "Error in unit 'Unit1' on line 2 : Type mismatch");
}

TEST(ScriptErrors, PositionBeyondTheTextGivesLineZero) {
  EScriptError e(110, 500);
  LocateError(e, {0, kText}, "U");
  EXPECT_STREQ(e.what(), "Error in unit 'U' on line 0 : Missing operator or semicolon");
}

TEST(ScriptErrors, AttachingLocatesAnInterpreterErrorAndRecordsACopy) {
  // A code of -1 has no template, so this recorded copy starts with an empty message.
  EScriptError recorded(-1, -1);
  EXPECT_STREQ(recorded.what(), "");
  EScriptError e(104, 40, "Foo");
  // The thrown interpreter error is located in place. The copy takes its code, position, first
  // argument and both messages, but stays unlocated.
  AttachErrorPosition(recorded, {0, kText}, e, "Unit1");
  EXPECT_STREQ(e.what(), "Error in unit 'Unit1' on line 3 : Undeclared Identifier 'Foo'");
  EXPECT_STREQ(recorded.what(), e.what());
  EXPECT_EQ(recorded.Code, 104);
  EXPECT_EQ(recorded.Position, 40);
  EXPECT_EQ(recorded.FirstArg, "Foo");
  EXPECT_EQ(recorded.RawMessage, "Undeclared Identifier 'Foo'");
  EXPECT_FALSE(recorded.Located);  // the copy takes no location fields
}

TEST(ScriptErrors, OtherExceptionsPassUnchangedAndOnlyTheRecordedCopyIsLocated) {
  EScriptError recorded(-1, -1);
  std::runtime_error foreign("Could not convert variant");
  AttachErrorPosition(recorded, {33, kText}, foreign, "Unit1");
  EXPECT_STREQ(foreign.what(), "Could not convert variant");
  EXPECT_EQ(recorded.Code, 6);
  EXPECT_TRUE(recorded.Located);
  EXPECT_EQ(recorded.Position, 33);
  EXPECT_STREQ(recorded.what(), "External error in unit 'Unit1' on line 2 : Could not convert variant");

  // Once located, the recorded copy is not replaced by the next foreign exception.
  std::logic_error second("second");
  // This call has a new position, unit and exception, but the recorded copy is already located and
  // stays as it is.
  AttachErrorPosition(recorded, {0, kText}, second, "Other");
  EXPECT_STREQ(recorded.what(), "External error in unit 'Unit1' on line 2 : Could not convert variant");
}

TEST(ScriptErrors, ClearForgetsLocationButKeepsCodeAndMessages) {
  EScriptError e(104, 40, "Foo", "Bar");
  LocateError(e, {0, kText}, "Unit1");
  // Clear sets Position and Line to -1 and empties the arguments and unit. Code, RawMessage and
  // the located what() text survive.
  e.Clear();
  EXPECT_FALSE(e.Located);
  EXPECT_EQ(e.Position, -1);
  EXPECT_EQ(e.Line, -1);
  EXPECT_EQ(e.FirstArg, "");
  EXPECT_EQ(e.SecondArg, "");
  EXPECT_EQ(e.UnitName, "");
  EXPECT_EQ(e.Code, 104);
  EXPECT_EQ(e.RawMessage, "Undeclared Identifier 'Foo'");
  EXPECT_STREQ(e.what(), "Error in unit 'Unit1' on line 3 : Undeclared Identifier 'Foo'");
}

TEST(ScriptErrors, FormatSubset) {
  EXPECT_EQ(FormatTemplate("%s", {"a", "b"}), "a");
  // An unindexed "%s" takes the argument after the last one used. Here it follows %0:s, so it
  // gives "b".
  EXPECT_EQ(FormatTemplate("%1:s-%0:s-%s", {"a", "b"}), "b-a-b");
  EXPECT_EQ(FormatTemplate("%0:s %1:d %2:s", {"U", -12, "m"}), "U -12 m");
  EXPECT_EQ(FormatTemplate("100%% %s", {"x"}), "100% x");
  EXPECT_EQ(FormatTemplate("no placeholders", {}), "no placeholders");
  // Each of these throws: a missing argument, a %d given text, a %s given an integer, an unknown
  // conversion, or a lone trailing "%".
  EXPECT_THROW(FormatTemplate("%s %s", {"a"}), FormatError);
  EXPECT_THROW(FormatTemplate("%d", {"a"}), FormatError);
  EXPECT_THROW(FormatTemplate("%s", {3}), FormatError);
  EXPECT_THROW(FormatTemplate("%x", {3}), FormatError);
  EXPECT_THROW(FormatTemplate("trailing %", {"a"}), FormatError);
}

}  // namespace
}  // namespace interpreter
