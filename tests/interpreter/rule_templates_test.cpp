// The two texts the rule engine builds, used the way it uses them: a decision unit compiled and its
// Decide called by the name "decide" without arguments, and a formula unit run with RunSource, the
// result left unconverted in ResultValue. Conditions and formulas are as the engine writes them
// after putting field values in place of the references (numbers with a decimal point, text
// values unquoted).

#include <gtest/gtest.h>

#include <string>

#include "interpreter/script_error.h"
#include "interpreter/script_fm.h"
#include "tools/pasrun/value_text.h"

namespace interpreter::testing {
namespace {

std::string DecisionText(const std::string& condition) {
  return "unit Unit1; \r\n"
         "function Decide(cds):variant; \r\n"
         "begin \r\n"
         "  Result := 0; \r\n"
         " if " +
         condition +
         " then\r\n"
         "     Result := 1;\r\n"
         "end; \r\n"
         "end. \r\n";
}

std::string FormulaText(const std::string& formula) {
  return " Unit Test; function main: Currency;      begin                     result := " + formula +
         "End;      End.       ";
}

// Compile, then call "decide": the result or the message of whichever step failed.
std::string Decide(TScriptFm& fm, const std::string& condition) {
  fm.SetSourceText(DecisionText(condition));
  try {
    fm.CompileUnit();
  } catch (const std::exception& e) {
    return std::string("compile: ") + e.what();
  }
  try {
    return pasrun::ValueText(fm.CallFunctionByName("decide"));
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string Formula(const std::string& formula) {
  TScriptFm fm;  // a fresh interpreter per formula, as the engine does
  fm.SetSourceText(FormulaText(formula));
  try {
    fm.RunSource();
  } catch (const std::exception& e) {
    EXPECT_TRUE(fm.ResultValue.IsEmpty()) << formula;
    return e.what();
  }
  return pasrun::ValueText(fm.ResultValue);
}

TEST(RuleTemplates, Decisions) {
  const struct {
    const char* condition;
    const char* expected;
  } cases[] = {
      {"(12.5 > 10) and (3 = 3)", "Integer 1"},
      {"(12.5 > 100)", "Integer 0"},
      {"(2 = 2) and (150.75 >= 100) and (18 <= 18) and (1 <> 2) and (0.5 < 1)", "Integer 1"},
      {"(2 = 2) and (150.75 >= 100) and (18 <= 17) and (1 <> 2) and (0.5 < 1)", "Integer 0"},
      {"('SP' = 'SP') or ('SP' = 'RJ')", "Integer 1"},
      {"(5 > 3)\r\nand (2 < 3)", "Integer 1"},  // a condition with a line break keeps it
      // A text value the author left unquoted is an unknown name.
      {"SP = 'SP'", "Error in unit 'Unit1' on line 5 : Undeclared Identifier 'SP'"},
      {"(1 = 1) and\r\n(RJ = 'SP')", "Error in unit 'Unit1' on line 6 : Undeclared Identifier 'RJ'"},
      {"12.5 * 3", "Error in unit 'Unit1' on line 5 : Type of expression must be boolean"},
      {"'SP' > 3", "Error in unit 'Unit1' on line 5 : Type mismatch"},
      {"cds > 0", "Error in unit 'Unit1' on line 5 : Undeclared Identifier 'cds'"},
      // Without parentheses "and" binds first: 1 > 0 and 2 > 1 reads (1 > (0 and 2)) > 1.
      {"1 > 0 and 2 > 1", "Integer 0"},
      // Faults in the block structure or the comments surface when the text is compiled.
      {"{ 5 > 3", "compile: Error in unit 'Unit1' on line 5 : Error in remark"},
      {"(5 > 3) then begin", "compile: Error in unit 'Unit1' on line 8 : ';' expected but '.' found"},
  };
  TScriptFm fm;  // the editor's interpreter serves every decision
  for (const auto& c : cases) EXPECT_EQ(Decide(fm, c.condition), c.expected) << c.condition;
}

TEST(RuleTemplates, EachDecisionReplacesTheLast) {
  TScriptFm fm;
  EXPECT_EQ(Decide(fm, "3 > 2"), "Integer 1");
  EXPECT_EQ(Decide(fm, "3 < 2"), "Integer 0");
  EXPECT_EQ(Decide(fm, "3 > 2"), "Integer 1");
  // After a failed decision the engine empties the text; the next one compiles as usual.
  EXPECT_EQ(Decide(fm, "X > 2"), "Error in unit 'Unit1' on line 5 : Undeclared Identifier 'X'");
  fm.SetSourceText("");
  EXPECT_EQ(Decide(fm, "2 > 1"), "Integer 1");
}

TEST(RuleTemplates, Formulas) {
  const struct {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"12.5* 3", "Double 37.5"},
      {"150.75* 18 / 100 ", "Double 27.135"},
      {"2 * 3", "Integer 6"},
      {"(1200 - 200) * 0.18 + 15.5 * 2 - 1 ", "Double 210"},
      {"'abc'", "String abc"},
      // A formula whose last value runs straight into "End;".
      {"12.5* 3", "Double 37.5"},
      {"100 - 2.5", "Double 97.5"},
      {"40", "Integer 40"},
      // A formula with an if statement inside.
      {"0; if 350.5 > 100 then result := 350.5 * 2 ", "Double 701"},
      {"0; if 50 > 100 then result := 1 else result := 2 ", "Integer 2"},
      {"12.5 * ", "Error in unit 'Test' on line 1 : Expression expected but 'End' found"},
      // An unquoted text value runs into "End" and takes it for part of its name.
      {"SP", "Error in unit 'Test' on line 1 : ';' expected but '.' found"},
      {"100 / 0", "Floating point division by zero"},
      {"12.5 * 'abc'", "Error in unit 'Test' on line 1 : Type mismatch"},
  };
  for (const auto& c : cases) EXPECT_EQ(Formula(c.formula), c.expected) << c.formula;
}

}  // namespace
}  // namespace interpreter::testing
