#pragma once
// The rule viewer's queries on the host tables. Each takes the document's key as its one parameter.
//
// For an order: the product items that carry a calculation code (numitem, calc_auto, descricao,
// codigo, Destinatario), and the products that carry none with the classifications that a rule
// would need (codigo, descricao and seven classification columns). For an expedition the same
// columns come from the expedition's items, with the order it ships giving the customer and flags.

#include <string>

namespace configurator {

// The order's key (codos) and its number (os) for an order number: only orders of type 2 (sales).
extern const char* const kViewerOrderLookup;

// Bound to '?': the order's codos (the expedition's number).
const std::string& ItemRuleQuery(int kind);
// Named parameter ":cod": the order's codos (the expedition's number).
const std::string& WithoutRuleQuery(int kind);

}  // namespace configurator
