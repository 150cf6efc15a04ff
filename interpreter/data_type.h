#pragma once
// Declared types: what a variable of the type starts with and the code it carries.

#include <memory>

#include "platform/variant/variant.h"

namespace interpreter {

using platform::variant::Variant;
using platform::variant::VarType;

class IScriptDataType {
 public:
  virtual ~IScriptDataType() = default;
  // Gives `value` the initial value of the type.
  virtual void InitValue(Variant& value) const = 0;
  // The declared type code that variables of the type carry.
  virtual VarType TypeCode() const = 0;
};

// Shared by every holder; freed when the last one lets go.
using ScriptDataTypeRef = std::shared_ptr<const IScriptDataType>;

// A type known by its code alone (the simple type names, the object kind, 0 for "anything").
class TScriptSimpleDataType final : public IScriptDataType {
 public:
  explicit TScriptSimpleDataType(VarType code) : code_(code) {}
  // Empty for codes 0 and the object kind, else the zero value of the code (Null for 12).
  void InitValue(Variant& value) const override;
  VarType TypeCode() const override { return code_; }

 private:
  VarType code_;
};

ScriptDataTypeRef MakeSimpleDataType(VarType code);

}  // namespace interpreter
