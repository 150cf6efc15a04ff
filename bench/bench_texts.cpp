/*
 * MakeTexts derives every text from k = i mod 997 and the parity of i. Each decision and formula
 * is rendered through Num, so the unit text, the Lua chunk and the stored numbers carry the same
 * values, since all of them have at most two decimals here.
 */
#include "bench/bench_texts.h"

#include <cstdio>

namespace bench {

namespace {

// A number as the rule engine writes a field value: a decimal point, no exponent.
std::string Num(double value) {
  char buffer[32];
  // Fixed notation with two decimals, so 3 becomes "3.00" and 150.75 stays "150.75".
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

std::string DecisionCondition(const DecisionNumbers& n, const char* equal, const char* not_equal) {
  return "(" + Num(n[0]) + " > " + Num(n[1]) + ") and (" + Num(n[2]) + " " + equal + " " + Num(n[3]) +
         ") and (" + Num(n[4]) + " >= " + Num(n[5]) + ") and (" + Num(n[6]) + " <= " + Num(n[7]) + ") and (" +
         Num(n[8]) + " " + not_equal + " " + Num(n[9]) + ")";
}

std::string FormulaExpression(const FormulaNumbers& n) {
  return Num(n[0]) + "* " + Num(n[1]) + " + " + Num(n[2]) + " * " + Num(n[3]) + " / " + Num(n[4]) + " - " +
         Num(n[5]);
}

}  // namespace

Texts MakeTexts(int count) {
  Texts texts;
  for (int i = 0; i < count; ++i) {
    const double k = i % 997;
    // About half of the decisions hold.
    const DecisionNumbers d = {100 + k, 50.0 + (i % 2) * 100, 3 + k, 3 + k, 150.75, 100, 18, 18 + k, 1,
                               2 + k};
    texts.decision_numbers.push_back(d);
    const std::string condition = DecisionCondition(d, "=", "<>");
    texts.decision_units.push_back(
        "unit Unit1; \r\nfunction Decide(cds):variant; \r\nbegin \r\n  Result := 0; \r\n if " + condition +
        " then\r\n     Result := 1;\r\nend; \r\nend. \r\n");
    // Lua writes equality and inequality as == and ~=, where the unit text uses = and <>.
    texts.decision_chunks.push_back(
        "local function Decide(cds)\r\n  local Result = 0\r\n if " + DecisionCondition(d, "==", "~=") +
        " then\r\n     Result = 1\r\n  end\r\n  return Result\r\nend\r\nreturn Decide()\r\n");

    // For i = 0 the formula is 12.5 * 3 + 150.75 * 18 / 100 - 1.25 = 63.385.
    const FormulaNumbers f = {12.5 + k, 3, 150.75, 18 + k, 100, 1.25};
    texts.formula_numbers.push_back(f);
    const std::string expression = FormulaExpression(f);
    texts.formula_units.push_back(
        " Unit Test; function main: Currency;      begin                     result := " + expression +
        "End;      End.       ");
    texts.formula_chunks.push_back("local function main()      local                     result = " +
                                   expression + " return result end      return main()       ");
  }
  return texts;
}

}  // namespace bench
