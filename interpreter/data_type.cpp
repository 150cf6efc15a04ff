/*
 * Gives a simple type its starting value by clearing the variant, then converting that empty value
 * to the type's code.
 */
#include "interpreter/data_type.h"

#include "interpreter/values.h"

namespace interpreter {

void TScriptSimpleDataType::InitValue(Variant& value) const {
  value.Clear();
  if (code_ != platform::variant::varEmpty && code_ != ObjectKindCode()) value = ConvertToType(value, code_);
}

ScriptDataTypeRef MakeSimpleDataType(VarType code) {
  return std::make_shared<TScriptSimpleDataType>(code);
}

}  // namespace interpreter
