// The expression evaluator: operator priorities as the lexer's table gives them, unary operators,
// set constructors, identifiers with arguments and indexes, the operand stack and its errors.
// A source that is neither a block nor a unit runs as one expression.

#include <gtest/gtest.h>

#include <string>

#include "tests/interpreter/script_run.h"

namespace interpreter::testing {
namespace {

struct Case {
  const char* text;
  const char* expected;  // the result as pasrun prints it, or the exact message
};

void RunTable(const Case* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    EXPECT_EQ(RunText(cases[i].text), cases[i].expected) << cases[i].text;
}

TEST(Expression, OperatorsAndPriorities) {
  const Case cases[] = {
      {"1 + 2 * 3", "Integer 7"},
      {"(1 + 2) * 3", "Integer 9"},
      {"2 - 3 - 4", "Integer -5"},
      {"7 div 2", "Integer 3"},
      {"7 mod 2", "Integer 1"},
      {"7 / 2", "Double 3.5"},
      {"2 * -3", "Integer -6"},
      {"-2 * 3", "Integer -6"},
      {"1 - -1", "Integer 2"},
      {"+'abc'", "String abc"},
      {"1 shl 4 + 1", "Integer 17"},
      {"not 1 and 2", "Integer 2"},  // (not 1) and 2
      {"not True", "Boolean False"},
      // ">=" and "<=" bind one below "=": a = b >= c is (a = b) >= c, a >= b = c is a >= (b = c).
      {"3 >= 2 = 2", "Boolean True"},
      {"(3 >= 2) = 2", "Boolean False"},
      {"2 = 2 >= 3", "Boolean False"},
      {"2 = (2 >= 3)", "Boolean False"},
      {"1 <= 0 = False", "Boolean False"},
      // "and" binds above the comparisons: 0 > 1 and 3 < 2 is (0 > (1 and 3)) < 2.
      {"0 > 1 and 3 < 2", "Boolean True"},
      {"(0 > 1) and (3 < 2)", "Boolean False"},
      {"1 < 2 or 5", "Boolean True"},  // 1 < (2 or 5)
      {"'a' + 'b' = 'ab'", "Boolean True"},
      {"1 xor 3 = 2", "Boolean True"},  // xor and "=" share a priority: (1 xor 3) = 2
      {"2.5 * 2", "Double 5"},
      {"1.", "Double 1"},
      {"2147483647", "Integer 2147483647"},
      {"$7FFFFFFF", "Integer 2147483647"},
      {"$FFFFFFFF", "Integer -1"},
      {"#65", "String A"},
      {"'it''s'", "String it's"},
      {"True", "Boolean True"},
      {"Null", "Null"},
  };
  RunTable(cases, std::size(cases));
}

TEST(Expression, Errors) {
  const Case cases[] = {
      {"1 2", "Missing operator or semicolon"},
      {";", "Expression expected but ';' found"},
      {"", "Expression expected but End of File found"},
      {"1 +", "Expression expected but End of File found"},
      {"(1", "')' expected but End of File found"},
      {"* 2", "Internal interpreter error: an operator without an operand before it"},
      {"1 +* (", "Internal interpreter error: an operator without an operand before it"},
      {"2147483648", "Internal interpreter error: integer constant out of range: 2147483648"},
      {"$100000000", "Internal interpreter error: integer constant out of range: $100000000"},
      {"x", "Undeclared Identifier 'x'"},
      {"'a' + 1", "Type mismatch"},
      {"1 / 0", "Floating point division by zero"},
      {"1 div 0", "Division by zero"},
      {"[1..3]", "']' expected but '..' found"},
      {"f(1,)", "Expression expected but ')' found"},
  };
  RunTable(cases, std::size(cases));
}

TEST(Expression, OneClosingParenthesisEndsTheExpression) {
  EXPECT_EQ(RunText("1) + 5"), "Integer 1");
}

TEST(Expression, SetConstructors) {
  const Case cases[] = {
      {"[1, 3] = [3, 1]", "Boolean True"},    {"[] = []", "Boolean True"},
      {"[1] + [2] = [1, 2]", "Boolean True"}, {"[1, 2] - [1] = [2]", "Boolean True"},
      {"[1, 33] = [1]", "Boolean True"},  // element 33 lands on bit 1
  };
  RunTable(cases, std::size(cases));
  // An identifier element must hold exactly an Integer.
  EXPECT_EQ(RunText(MainUnit("x := 2.5; Result := [x];", "var x: variant;\r\n")),
            "Error in unit 'U' on line 5 : Type of expression must be integer");
}

// A chain of n operands of one priority needs n - 1 stack entries at its peak.
std::string Sum(int operands) {
  std::string text = "1";
  for (int i = 1; i < operands; ++i) text += "+1";
  return text;
}

TEST(Expression, OperandStackHolds200Values) {
  EXPECT_EQ(RunText(Sum(201)), "Integer 201");
  EXPECT_EQ(RunText(Sum(202)), "Expression is too complex - overflow");
}

TEST(Expression, IdentifiersAndIndexes) {
  const Case simple[] = {
      {"s := 'abc'; Result := s[1];", "String a"},
      {"s := 'abc'; Result := s[3];", "String c"},
      {"s := 'abc'; Result := s[4];", "Range check error"},
      {"s := ''; Result := s[1];", "Range check error"},
      {"s := 'abc'; Result := s[1, 2];", "Error in unit 'U' on line 5 : Too many array bounds"},
      {"s := 'abc'; s[2] := 'X'; Result := s;", "String aXc"},
      {"s := 5; Result := s.y;", "Error in unit 'U' on line 5 : Record, object or class type required"},
      {"s := 5; Result := s[1];", "Error in unit 'U' on line 5 : Array type required"},
      {"Result := s;", "Empty"},  // an unassigned variable reads as unassigned
      {"Result := (s);", "Error in unit 'U' on line 5 : Expression expected but ';' found"},
      {"Result := integer(7) + byte(300);", "Integer 51"},
  };
  for (const Case& c : simple)
    EXPECT_EQ(RunText(MainUnit(c.text, "var s: variant;\r\n")), c.expected) << c.text;
}

TEST(Expression, ArgumentLists) {
  const std::string functions =
      "unit U;\r\nfunction first(v): variant; begin Result := v[0]; end;\r\n"
      "function count: variant; begin Result := 0; end;\r\n"
      "function main: variant;\r\nbegin\r\n";
  const Case cases[] = {
      {"Result := first([7, 8]);", "Integer 7"},
      {"Result := count();", "Integer 0"},
      {"Result := count(1);", "Error in unit 'U' on line 6 : Too many actual parameters"},
      {"Result := first();", "Error in unit 'U' on line 6 : Not enough parameters"},
      {"Result := first([]);", "Error in unit 'U' on line 6 : Expression expected but ']' found"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunText(functions + c.text + "\r\nend;\r\nend."), c.expected) << c.text;
}

TEST(Expression, ArgumentListsHold33Values) {
  std::string arguments = "1";
  for (int i = 2; i <= 33; ++i) arguments += "," + std::to_string(i);
  EXPECT_EQ(RunText("unit U;\r\nfunction main: variant; begin Result := f(" + arguments + "); end;\r\nend."),
            "Error in unit 'U' on line 2 : Undeclared Identifier 'f'");
  EXPECT_EQ(
      RunText("unit U;\r\nfunction main: variant; begin Result := f(" + arguments + ",34); end;\r\nend."),
      "Error in unit 'U' on line 2 : Too many actual parameters");
  EXPECT_EQ(
      RunText("unit U;\r\nfunction main: variant; begin Result := f([" + arguments + ",34]); end;\r\nend."),
      "Error in unit 'U' on line 2 : Too many actual parameters");
}

}  // namespace
}  // namespace interpreter::testing
