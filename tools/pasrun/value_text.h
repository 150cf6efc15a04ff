#pragma once
// How pasrun prints a value: "<kind> <value>", numbers with a decimal point.

#include <string>

#include "platform/variant/variant.h"

namespace pasrun {

std::string ValueText(const platform::variant::Variant& value);

}  // namespace pasrun
