#pragma once
// Variables and the lists that hold them: the locals of a function scope, the unit-level variables
// of the registry, the fields of a script class or form.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/data_type.h"
#include "interpreter/script_args.h"

namespace interpreter {

class TScriptVar {
 public:
  std::string UnitName;  // empty for the variables of a function scope
  std::string Identifier;
  std::string TypeName;  // as written in the declaration; may be empty
  VarType DeclaredType = 0;
  Variant Value;
};

// The list owns its variables; the most recently declared comes first (index 0).
class TScriptVarList {
 public:
  TScriptVarList() = default;
  TScriptVarList(const TScriptVarList&) = delete;
  TScriptVarList& operator=(const TScriptVarList&) = delete;

  // Adds a variable in front. A variable of the same name in the same unit (an empty unit name
  // matches every unit) is error 111. `data_type` only made the value: the variable keeps no type.
  TScriptVar& DeclareVariable(std::string_view unit_name, std::string_view identifier,
                              std::string_view type_name, VarType declared_type, Variant value,
                              const ScriptDataTypeRef& data_type = nullptr);

  // The newest variable of the name, of the given unit unless the unit name is empty.
  TScriptVar* FindVariable(std::string_view unit_name, std::string_view identifier);
  const TScriptVar* FindVariable(std::string_view unit_name, std::string_view identifier) const;

  // Reads a variable: with no target in `args` any unit's, with a source unit as target that unit's,
  // with any other target none. False, and `value` untouched, when there is none.
  bool GetVariableValue(std::string_view identifier, Variant& value, const TScriptArgs& args) const;
  // Stores into the newest variable of the name, converted to its declared type unless that is 0, 12
  // or the value's own type. False, storing nothing, when there is none or `args` has a target.
  bool SetVariableValue(std::string_view identifier, const Variant& value, const TScriptArgs& args);

  // Empties the list, then declares the source's variables in the source's order (so the copy holds
  // them in reverse). Record and array instances are shared with the source.
  void CopyVariables(const TScriptVarList& source);

  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  // 0 is the newest.
  TScriptVar& Item(std::size_t index) { return *items_[items_.size() - 1 - index]; }
  const TScriptVar& Item(std::size_t index) const { return *items_[items_.size() - 1 - index]; }

 private:
  friend void RemoveVariable(TScriptVarList* list, std::string_view unit_name, std::string_view identifier);
  std::vector<std::unique_ptr<TScriptVar>>::const_iterator FindIterator(std::string_view unit_name,
                                                                        std::string_view identifier) const;

  // Oldest first, so declaring appends.
  std::vector<std::unique_ptr<TScriptVar>> items_;
};

// Takes out and frees the variable FindVariable would find; nothing when there is none (or no list).
void RemoveVariable(TScriptVarList* list, std::string_view unit_name, std::string_view identifier);

}  // namespace interpreter
