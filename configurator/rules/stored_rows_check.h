#pragma once
// Values of the rule tables as the store compares them with what the server gives back.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/rules/rule_table_map.h"
#include "platform/dataset/client_dataset.h"

namespace configurator {

// A text as the comparison takes it: a host's fixed-length column gives it back padded with blanks.
std::string valueAsReadBack(std::string_view text);

// The fields of the current row for those columns: whole numbers as decimal text (0 for null),
// texts as valueAsReadBack gives them.
std::vector<std::string> valuesAsReadBack(const platform::dataset::ClientDataSet& ds,
                                          std::span<const ColumnField> columns);

}  // namespace configurator
