#pragma once
// Casts by simple type names, as in integer(x), byte(x), boolean(x), tdatetime(x).

#include "platform/variant/variant.h"

namespace interpreter {

// The value relabelled with the type code where its contents read the same under it: its own type
// unchanged; a Double as a Date and back; a whole number cut to the target's width (Smallint: the low
// 16 bits signed, Byte: the low 8 bits, Integer: the low 32 bits, Boolean: true when the low 16 bits
// are not zero). Every other combination converts as assigning to a variable of that type does.
platform::variant::Variant CastToSimpleType(const platform::variant::Variant& value,
                                            platform::variant::VarType code);

}  // namespace interpreter
