#pragma once
// Simple type names of declarations and casts, in any letter case.

#include <string_view>

#include "platform/variant/var_types.h"

namespace interpreter {

// The type code of a simple type name; 0 for any other name, the empty one included.
platform::variant::VarType VarTypeOfTypeName(std::string_view name);

}  // namespace interpreter
