#pragma once
// What a load or a store of the rule tables tells a person besides success: the texts that the load
// cut to the size of their fields, and the tables that the server keeps in an order of its own.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "configurator/rules/rule_set.h"

namespace configurator {

// A row as the messages of a load or a store name it, by its naming columns: "CODCALC 10, ORDEM 2,
// NOME 'ICMS'". `valueAt(i)` gives the value of columns[i] as text, nothing for a null.
std::string rowNamed(std::span<const ColumnField> columns,
                     const std::function<std::optional<std::string>(std::size_t)>& valueAt);

// One cut text: "EXPRESOES, linha 3 (CODCALC 10, ORDEM 2, NOME 'ICMS'): FORMULA tem 5027
// caracteres; o campo comporta 5000" (without the line when it is 0).
std::string describeCut(const CutText& cut);

// The text of the box after a load that cut texts.
std::string cutTextsNotice(const std::vector<CutText>& cuts);

// The text of the box after a store that kept tables in the server's own order.
std::string serverOrderNotice(const std::vector<ServerOrder>& orders);

}  // namespace configurator
