#include "interpreter/script_var.h"

#include "interpreter/error_table.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_error.h"
#include "interpreter/script_identifier.h"
#include "interpreter/values.h"

namespace interpreter {

std::vector<std::unique_ptr<TScriptVar>>::const_iterator TScriptVarList::FindIterator(
    std::string_view unit_name, std::string_view identifier) const {
  for (auto it = items_.end(); it != items_.begin();) {
    --it;
    const TScriptVar& v = **it;
    if (SameIdentifier(v.Identifier, identifier) &&
        (unit_name.empty() || SameIdentifier(v.UnitName, unit_name)))
      return it;
  }
  return items_.end();
}

TScriptVar* TScriptVarList::FindVariable(std::string_view unit_name, std::string_view identifier) {
  const auto it = FindIterator(unit_name, identifier);
  return it == items_.end() ? nullptr : it->get();
}

const TScriptVar* TScriptVarList::FindVariable(std::string_view unit_name,
                                               std::string_view identifier) const {
  const auto it = FindIterator(unit_name, identifier);
  return it == items_.end() ? nullptr : it->get();
}

TScriptVar& TScriptVarList::DeclareVariable(std::string_view unit_name, std::string_view identifier,
                                            std::string_view type_name, VarType declared_type, Variant value,
                                            const ScriptDataTypeRef& /*data_type*/) {
  if (FindIterator(unit_name, identifier) != items_.end())
    RaiseInterpreterError(errc::IdentifierRedeclared, -1, std::string(identifier));
  auto var = std::make_unique<TScriptVar>();
  var->UnitName = unit_name;
  var->Identifier = identifier;
  var->TypeName = type_name;
  var->DeclaredType = declared_type;
  var->Value = std::move(value);
  items_.push_back(std::move(var));
  return *items_.back();
}

bool TScriptVarList::GetVariableValue(std::string_view identifier, Variant& value,
                                      const TScriptArgs& args) const {
  const TScriptVar* var = nullptr;
  if (args.TargetObject == nullptr) {
    var = FindVariable({}, identifier);
  } else if (args.TargetKind == ObjectKindCode()) {
    if (const auto* unit = dynamic_cast<const TScriptSrcUnit*>(static_cast<ScriptObject*>(args.TargetObject)))
      var = FindVariable(unit->Identifier, identifier);
  }
  if (var == nullptr) return false;
  CopyValue(value, var->Value);
  return true;
}

bool TScriptVarList::SetVariableValue(std::string_view identifier, const Variant& value,
                                      const TScriptArgs& args) {
  if (args.TargetObject != nullptr) return false;
  TScriptVar* var = FindVariable({}, identifier);
  if (var == nullptr) return false;
  const VarType code = var->DeclaredType;
  if (code == platform::variant::varEmpty || code == kAnyValueCode || code == value.Type()) {
    AssignValue(var->Value, value);
  } else {
    AssignValue(var->Value, ConvertForAssignment(value, code & ~kVarParamFlag));
  }
  return true;
}

void TScriptVarList::CopyVariables(const TScriptVarList& source) {
  if (&source == this) return;
  Clear();
  for (std::size_t i = 0; i < source.Count(); ++i) {
    const TScriptVar& v = source.Item(i);
    DeclareVariable(v.UnitName, v.Identifier, v.TypeName, v.DeclaredType, v.Value);
  }
}

void RemoveVariable(TScriptVarList* list, std::string_view unit_name, std::string_view identifier) {
  if (list == nullptr) return;
  const auto it = list->FindIterator(unit_name, identifier);
  if (it != list->items_.end()) list->items_.erase(it);
}

}  // namespace interpreter
