#pragma once
// What a store of the rule tables tells a person besides success: the tables that the server keeps
// in an order of its own.

#include <string>
#include <vector>

#include "configurator/rules/rule_set.h"

namespace configurator {

// The text of the box after a store that kept tables in the server's own order.
std::string serverOrderNotice(const std::vector<ServerOrder>& orders);

}  // namespace configurator
