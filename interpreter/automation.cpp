/*
 * Looks up member and named-argument ids on automation objects, invokes them, and keeps the
 * process-wide registry of creators and running objects that scripts draw on. InvokeDispatch
 * splits a NUL-separated name list, DispatchNamesToIds widens and bounds it, and the object's own
 * GetIDsOfNames and Invoke do the rest; registry look-ups ignore letter case.
 */
#include "interpreter/automation.h"

#include "interpreter/same_identifier.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

std::u16string Widened(std::string_view name) {
  std::u16string wide;
  wide.reserve(name.size());
  // Each byte becomes one char16_t of the same value, read unsigned so bytes from 0x80 up become
  // 0x0080 to 0x00FF rather than sign-extended values.
  for (const char c : name) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::string NotSupportedText(std::string_view name) {
  return "Method '" + std::string(name) + "' not supported by OLE object";
}

}  // namespace

std::vector<TDispId> DispatchNamesToIds(TDispatchObject& object, std::span<const std::string> names) {
  if (names.empty()) return {};
  std::size_t chars = 0;
  // Each name counts with its terminator: the names "Add" and "X" make 4 + 2 = 6 characters.
  for (const std::string& n : names) chars += n.size() + 1;
  // More than one look-up has room for is refused, not cut short.
  if (names.size() > kDispatchMaxNames || chars > kDispatchMaxNameChars)
    throw EOleError(NotSupportedText(names[0]));
  std::vector<std::u16string> wide;
  wide.reserve(names.size());
  wide.push_back(Widened(names[0]));
  // The named arguments go in reverse: for names A, B, C the widened order is A, C, B.
  for (std::size_t i = names.size(); i-- > 1;) wide.push_back(Widened(names[i]));
  std::vector<TDispId> ids(names.size());
  if (!object.GetIDsOfNames(wide, ids)) throw EOleError(NotSupportedText(names[0]));
  return ids;
}

void InvokeDispatch(Variant* result, TDispatchObject& object, std::string_view names, const TCallDesc& desc,
                    std::span<const Variant> params) {
  std::vector<std::string> list;
  // Takes NamedArgCount + 1 names; if the text has fewer NUL-separated parts, the rest come out as
  // empty names.
  for (std::size_t i = 0; i <= desc.NamedArgCount; ++i) {
    const std::size_t end = names.find('\0');
    list.emplace_back(names.substr(0, end));
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
  }
  const std::vector<TDispId> ids = DispatchNamesToIds(object, list);
  if (result != nullptr) result->Clear();
  object.Invoke(ids[0], desc.CallType, params, std::span<const TDispId>(ids).subspan(1), result);
}

void AutomationRegistry::RegisterClass(std::string_view class_name, TAutomationFactory factory) {
  classes_.push_back({std::string(class_name), std::move(factory)});
}

void AutomationRegistry::RegisterRunningObject(std::string_view class_name, TDispatchRef object) {
  running_.push_back({std::string(class_name), std::move(object)});
}

void AutomationRegistry::Clear() {
  classes_.clear();
  running_.clear();
}

TDispatchRef AutomationRegistry::Create(std::string_view class_name) const {
  for (const ClassEntry& c : classes_) {
    // A class with no factory, or whose factory returns no object, is skipped, so a later entry
    // with the same name can still answer.
    if (!SameIdentifier(c.name, class_name) || !c.factory) continue;
    TDispatchRef object = c.factory();
    if (object) return object;
  }
  throw EOleError("Automation class '" + std::string(class_name) + "' is not registered");
}

TDispatchRef AutomationRegistry::GetActive(std::string_view class_name) const {
  for (const RunningEntry& r : running_)
    if (SameIdentifier(r.name, class_name) && r.object) return r.object;
  throw EOleError("No running automation object of class '" + std::string(class_name) + "'");
}

AutomationRegistry& AutomationClasses() {
  static AutomationRegistry registry;
  return registry;
}

void AutomationToValue(TDispatchRef object, Variant& value) {
  value = Variant::FromDispatch(pv::Ref<pv::SharedPayload>(std::move(object)));
}

TDispatchObject* AutomationOfValue(const Variant& value) {
  if (value.Type() != pv::varDispatch) return nullptr;
  // Null for a non-dispatch value, and also for a dispatch value whose payload is not an
  // automation object.
  return dynamic_cast<TDispatchObject*>(value.RawShared());
}

TDispatchObject* AutomationOfTarget(void* target) {
  return target != nullptr ? dynamic_cast<TDispatchObject*>(static_cast<pv::SharedPayload*>(target))
                           : nullptr;
}

}  // namespace interpreter
