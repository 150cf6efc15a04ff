#pragma once

#include <cstdint>
#include <string>

#include "platform/variant/variant.h"

namespace platform::variant {

// The value converted to the given type code (VarAsType of the platform). Text is read and written in
// the system's number format (decimal comma). Raises TypeCastError when the kinds do not convert,
// OverflowError when the number does not fit the target kind.
Variant VarAsType(const Variant& value, VarType target);

// Shorthands for VarAsType followed by reading the payload.
std::int32_t ToInteger(const Variant& value);
std::int64_t ToInt64(const Variant& value);
double ToDouble(const Variant& value);
Currency ToCurrency(const Variant& value);
bool ToBoolean(const Variant& value);
std::string ToString(const Variant& value);

}  // namespace platform::variant
