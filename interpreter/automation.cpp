#include "interpreter/automation.h"

#include "interpreter/error_table.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_entries.h"
#include "interpreter/script_error.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

void AutomationRegistry::RegisterClass(std::string_view class_name, TAutomationFactory factory) {
  classes_.push_back({std::string(class_name), std::move(factory)});
}

void AutomationRegistry::RegisterRunningObject(std::string_view class_name,
                                               pv::Ref<TAutomationObject> object) {
  running_.push_back({std::string(class_name), std::move(object)});
}

void AutomationRegistry::Clear() {
  classes_.clear();
  running_.clear();
}

pv::Ref<TAutomationObject> AutomationRegistry::Create(std::string_view class_name) const {
  for (const ClassEntry& c : classes_) {
    if (!SameIdentifier(c.name, class_name) || !c.factory) continue;
    pv::Ref<TAutomationObject> object = c.factory();
    if (object) return object;
  }
  throw EOleError("Automation class '" + std::string(class_name) + "' is not registered");
}

pv::Ref<TAutomationObject> AutomationRegistry::GetActive(std::string_view class_name) const {
  for (const RunningEntry& r : running_)
    if (SameIdentifier(r.name, class_name) && r.object) return r.object;
  throw EOleError("No running automation object of class '" + std::string(class_name) + "'");
}

AutomationRegistry& AutomationClasses() {
  static AutomationRegistry registry;
  return registry;
}

void AutomationToValue(pv::Ref<TAutomationObject> object, Variant& value) {
  value = Variant::FromDispatch(pv::Ref<pv::SharedPayload>(std::move(object)));
}

TAutomationObject* AutomationOfValue(const Variant& value) {
  if (value.Type() != pv::varDispatch) return nullptr;
  return dynamic_cast<TAutomationObject*>(value.RawShared());
}

TAutomationObject* AutomationOfTarget(void* target) {
  return target != nullptr ? dynamic_cast<TAutomationObject*>(static_cast<pv::SharedPayload*>(target))
                           : nullptr;
}

void LibraryAllowList::Allow(std::string_view library_name) {
  names_.emplace_back(library_name);
}

void LibraryAllowList::Clear() {
  names_.clear();
  caller_ = nullptr;
}

bool LibraryAllowList::IsAllowed(std::string_view library_name) const {
  for (const std::string& n : names_)
    if (SameIdentifier(n, library_name)) return true;
  return false;
}

LibraryAllowList& AllowedLibraries() {
  static LibraryAllowList list;
  return list;
}

void CallExternalFunction(const TScriptExtFunction& function, TScriptArgs& args, Variant& result) {
  const LibraryAllowList& allowed = AllowedLibraries();
  if (!allowed.IsAllowed(function.LibraryName) || !allowed.Caller())
    RaiseInterpreterError(errc::LibraryLoadError, -1, function.LibraryName);
  allowed.Caller()(function, args, result);
}

}  // namespace interpreter
