// A rule text split into the five classification columns of the rule viewer.

#include "configurator/rules/rule_columns.h"

#include <gtest/gtest.h>

using configurator::DivideRegra;
using configurator::RuleColumns;

// Each text is cut at its dashes: what stands before the first dash is dropped, and each later
// value fills the next column only when a dash closes it. At most five columns are filled, and a
// text with no closed value after the first dash leaves all five empty.
TEST(RuleColumns, Split) {
  struct Case {
    const char* what;
    const char* text;
    RuleColumns columns;
  };
  const Case cases[] = {
      {"five values, the repeated one in both its columns",
       "12-Normal-Nacional-Normal-Com Substitui\xE7\xE3o-Dento Estado-",
       {"Normal", "Nacional", "Normal", "Com Substitui\xE7\xE3o", "Dento Estado"}},
      {"a last value without its dash is not shown",
       "12-Normal-Nacional-Normal-Com Substitui\xE7\xE3o-Dento Estado",
       {"Normal", "Nacional", "Normal", "Com Substitui\xE7\xE3o", ""}},
      {"code 0 with an empty description", "0-", {}},
      {"no dash at all", "Normal Nacional", {}},
      {"the empty text", "", {}},
      {"fewer than five values",
       "7-Simples Nacional-Importado-",
       {"Simples Nacional", "Importado", "", "", ""}},
      {"text after the fifth value is not shown",
       "20-a-b-c-d-e-Venda interna-CFOP 5102-",
       {"a", "b", "c", "d", "e"}},
      {"empty values keep their places",
       "3--Fabricado--Sem Substitui\xE7\xE3o-Fora Estado-",
       {"", "Fabricado", "", "Sem Substitui\xE7\xE3o", "Fora Estado"}},
      {"blanks are kept", "4- Normal - Nacional -", {" Normal ", " Nacional ", "", "", ""}},
      {"a negative code: its sign is the first dash", "-5-Normal-", {"5", "Normal", "", "", ""}},
  };
  // The case's description is printed only when that case fails, so a failure names its row of the
  // table.
  for (const Case& c : cases) EXPECT_EQ(DivideRegra(c.text), c.columns) << c.what;
}
