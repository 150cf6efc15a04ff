#pragma once
// Reading and writing the published properties of host objects (script_object.h) as values.

#include <string_view>

#include "platform/variant/variant.h"

namespace interpreter {

class ScriptObject;

// Reads the property of that name into `value`. False, leaving `value` alone, when the object's
// class publishes no readable property of that name or its kind is not one a value can hold (an
// event, a variant, a 64-bit integer).
bool GetPublishedProperty(const ScriptObject& object, std::string_view name,
                          platform::variant::Variant& value);
// Writes `value` converted to the property's kind. False, writing nothing, under the same
// conditions; conversion failures raise the platform's conversion error.
bool SetPublishedProperty(ScriptObject& object, std::string_view name,
                          const platform::variant::Variant& value);

}  // namespace interpreter
