#pragma once
// The texts the interpreter benchmark evaluates: decisions of five comparisons and formulas of five
// operators, the numbers changing from one text to the next, each in three forms: the rule
// engine's unit text, an equivalent Lua chunk, and the numbers for the same expression compiled
// into C++.

#include <array>
#include <string>
#include <vector>

namespace bench {

// The numbers of one decision: (a0 > a1) and (a2 = a3) and (a4 >= a5) and (a6 <= a7) and (a8 <> a9).
using DecisionNumbers = std::array<double, 10>;
// The numbers of one formula: a0 * a1 + a2 * a3 / a4 - a5.
using FormulaNumbers = std::array<double, 6>;

struct Texts {
  std::vector<DecisionNumbers> decision_numbers;
  std::vector<std::string> decision_units;   // "unit Unit1; ... function Decide(cds):variant; ..."
  std::vector<std::string> decision_chunks;  // Lua: a function Decide defined and called
  std::vector<FormulaNumbers> formula_numbers;
  std::vector<std::string> formula_units;   // " Unit Test; function main: Currency; ... End. "
  std::vector<std::string> formula_chunks;  // Lua: a function main defined and called
};

// `count` texts of each kind; neighbours differ in their numbers.
Texts MakeTexts(int count);

}  // namespace bench
