#pragma once
// A rule text as the rule viewer shows it. A rule text is the calculation code, a "-" and the
// description of the decision with that code; the description names the rule's five
// classification values, each followed by "-": issuer, product origin, product ICMS, tax
// substitution and destination.

#include <string>
#include <string_view>

namespace configurator {

struct RuleColumns {
  std::string emissor;   // EMISSOR
  std::string produto;   // PRODUTO: the product's origin
  std::string icmsprod;  // ICMSPROD
  std::string subst;     // SUBST
  std::string destino;   // DESTINO

  bool operator==(const RuleColumns&) const = default;
};

// Drops the code (up to the first "-"), then takes each value up to the next "-". Only the leading
// value is removed at each step, so equal values stay in their own columns. A value that no "-"
// follows and anything after the fifth are not shown; missing values stay empty.
RuleColumns DivideRegra(std::string_view ruleText);

}  // namespace configurator
