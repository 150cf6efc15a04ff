#include "configurator/rules/rule_columns.h"

namespace configurator {

RuleColumns DivideRegra(std::string_view ruleText) {
  std::string_view rest = ruleText;
  // The text up to the next "-", which is removed with it; empty (and nothing removed) when there
  // is none.
  auto nextValue = [&rest]() -> std::string {
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return {};
    std::string value(rest.substr(0, dash));
    rest.remove_prefix(dash + 1);
    return value;
  };
  nextValue();  // the code
  RuleColumns columns;
  for (std::string* column :
       {&columns.emissor, &columns.produto, &columns.icmsprod, &columns.subst, &columns.destino})
    *column = nextValue();
  return columns;
}

}  // namespace configurator
