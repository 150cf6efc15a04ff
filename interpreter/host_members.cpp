// Members of host objects, interfaces and automation objects, as far as the registry's lists and
// the automation objects themselves reach them.

#include <array>
#include <string>
#include <vector>

#include "interpreter/automation.h"
#include "interpreter/error_table.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

ScriptObject* TargetObjectOf(const TScriptArgs& args) {
  return args.TargetKind == ObjectKindCode() ? static_cast<ScriptObject*>(args.TargetObject) : nullptr;
}

// An object target fits an entry registered for its class or an ancestor; a class target fits only
// the entry registered for exactly that class.
bool TargetFits(const TScriptArgs& args, TClassRef entry_class) {
  if (args.TargetKind == ObjectKindCode()) {
    const auto* object = static_cast<const ScriptObject*>(args.TargetObject);
    return object != nullptr && InheritsFrom(object->ClassInfo(), entry_class);
  }
  if (args.TargetKind == ClassKindCode())
    return entry_class != nullptr && static_cast<TClassRef>(args.TargetObject) == entry_class;
  return false;
}

bool IsDirectArgumentType(VarType t) {
  return t == pv::varInteger || t == pv::varBoolean || t == pv::varSmallint || t == ObjectKindCode() ||
         t == PointerKindCode();
}

// The slot of a direct-method argument given as it stands: the payload for references, the text's
// address for a String.
std::uint64_t RawSlot(const Variant& v, VarType declared) {
  if (declared == pv::varString) return reinterpret_cast<std::uintptr_t>(v.RawString().data());
  return v.PayloadWord();
}

// The slot of a direct-method argument converted to its declared type.
std::uint64_t ConvertedSlot(const Variant& v, VarType declared) {
  if ((declared == ObjectKindCode() || declared == PointerKindCode()) && v.Type() == declared)
    return v.PayloadWord();
  if (declared == pv::varSmallint)
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(pv::ToInteger(v))));
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(pv::ToInteger(v)));
}

// An automation argument in the kind the call passes it.
bool AutomationArgument(const Variant& v, Variant& out) {
  switch (v.Type()) {
    case pv::varSmallint:
    case pv::varInteger:
    case pv::varShortInt:
    case pv::varByte:
    case pv::varWord:
    case pv::varLongWord:
    case pv::varInt64:
      out = Variant::FromInteger(pv::ToInteger(v));
      return true;
    case pv::varSingle:
    case pv::varDouble:
    case pv::varCurrency:
      out = Variant::FromDouble(pv::ToDouble(v));
      return true;
    case pv::varBoolean:
    case pv::varString:
      out = v;
      return true;
    default:
      return false;
  }
}

}  // namespace

TScriptMethod* TScriptAdapter::FindFittingMethod(const TScriptIdentifierList<TScriptMethod>& list,
                                                 std::string_view identifier, const TScriptArgs& args) const {
  for (std::size_t i = list.LocateSorted(identifier).index; i < list.Count(); ++i) {
    TScriptMethod& e = list[i];
    if (!SameIdentifier(e.Identifier, identifier)) break;
    if (e.Accessor && TargetFits(args, e.ClassRef)) return &e;
  }
  return nullptr;
}

bool TScriptAdapter::GetMember(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                               TScriptArgs& args) {
  // Published properties and "Free" need the objects' own descriptions, which the registry lacks.
  TScriptMethod* e = FindFittingMethod(member_getters_, identifier, args);
  if (e == nullptr) return false;
  UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, value, args);
  return true;
}

bool TScriptAdapter::SetMember(TScriptExpression* interpreter, std::string_view identifier,
                               const Variant& value, TScriptArgs& args) {
  if (TargetObjectOf(args) == nullptr) return false;
  for (const auto& e : member_setters_) {
    if (e->Accessor && TargetFits(args, e->ClassRef) && SameIdentifier(e->Identifier, identifier)) {
      Variant v = value;
      UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, v, args);
      return true;
    }
  }
  return false;
}

bool TScriptAdapter::GetIndexedMember(TScriptExpression* interpreter, std::string_view identifier,
                                      Variant& value, TScriptArgs& args) {
  TScriptMethod* e = FindFittingMethod(indexed_getters_, identifier, args);
  if (e == nullptr) return false;
  UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, value, args);
  args.IndexDone = true;
  return true;
}

bool TScriptAdapter::SetIndexedMember(TScriptExpression* interpreter, std::string_view identifier,
                                      const Variant& value, TScriptArgs& args) {
  if (TargetObjectOf(args) == nullptr) return false;
  TScriptMethod* e = FindFittingMethod(indexed_setters_, identifier, args);
  if (e == nullptr) return false;
  Variant v = value;
  UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, v, args);
  args.IndexDone = true;
  return true;
}

bool TScriptAdapter::SupportsInterface(void* target, const TGuid& interface_id) {
  return false;
}

bool TScriptAdapter::GetInterfaceMember(TScriptExpression* interpreter, std::string_view identifier,
                                        Variant& value, TScriptArgs& args) {
  for (std::size_t i = interface_getters_.LocateSorted(identifier).index; i < interface_getters_.Count();
       ++i) {
    TScriptIntfMethod& e = interface_getters_[i];
    if (!SameIdentifier(e.Identifier, identifier)) break;
    if (e.Accessor && SupportsInterface(args.TargetObject, e.InterfaceId)) {
      UseEntry(interpreter, identifier, e.Accessor, e.ParamCount, e.ParamTypes, e.Data, value, args);
      return true;
    }
  }
  return false;
}

bool TScriptAdapter::CallDirectMethod(TScriptExpression* interpreter, std::string_view identifier,
                                      Variant& value, TScriptArgs& args) {
  ScriptObject* object = TargetObjectOf(args);
  if (object == nullptr) return false;
  const TScriptDMethod* found = nullptr;
  for (const auto& e : direct_methods_) {
    if (e->Code != nullptr && TargetFits(args, e->ClassRef) && SameIdentifier(e->Identifier, identifier)) {
      found = e.get();
      break;
    }
  }
  if (found == nullptr) return false;
  const TScriptDMethod& e = *found;
  args.ResolvedName.assign(identifier);
  BeforeEntryUse(interpreter, args, e.Data);
  CheckArguments(args, e.ParamCount, e.ParamTypes);
  const std::string name(identifier);
  if ((e.CallFlags & 1) == 0) RaiseInterpreterError(errc::CallingConvention, -1, name);

  // Every check comes before the call.
  std::array<std::uint64_t, kScriptArgLimit> slots{};
  const std::int32_t count = e.ParamCount < 0 ? args.ArgCount : e.ParamCount;
  for (std::int32_t i = 0; i < count && i < kScriptArgLimit; ++i) {
    const VarType declared = e.ParamTypes[i] & pv::varTypeMask;
    if (i < 2) {
      if (!IsDirectArgumentType(declared) && declared != pv::varString)
        RaiseInterpreterError(errc::MethodArgumentType, -1, name);
      slots[i] = RawSlot(args.ArgValues[i], declared);
    } else {
      if (!IsDirectArgumentType(declared)) RaiseInterpreterError(errc::MethodArgumentType, -1, name);
      slots[i] = ConvertedSlot(args.ArgValues[i], declared);
    }
  }
  const VarType result_type = e.DirectResultType;
  if (result_type != 0 && !IsDirectArgumentType(result_type))
    RaiseInterpreterError(errc::MethodResultType, -1, name);

  const std::uint64_t result =
      e.Code(object, std::span<const std::uint64_t>(slots.data(), static_cast<std::size_t>(count)));
  const auto low32 = static_cast<std::uint32_t>(result);
  if (result_type == pv::varInteger || result_type == ObjectKindCode()) {
    value = Variant::FromInteger(static_cast<std::int32_t>(low32));
  } else if (result_type == pv::varSmallint) {
    value = Variant::FromInteger(static_cast<std::int32_t>(low32 & 0xFFFF));
  } else if (result_type == pv::varBoolean) {
    value = Variant::FromBoolean((low32 & 0xFF) != 0);
  } else if (result_type == 0) {
    value = Variant::Null();
  }  // a pointer result leaves the value as it was
  return true;
}

namespace {

bool InvokeAutomation(TAutomationObject& object, std::string_view identifier, int call_kind,
                      const TScriptArgs& args, const Variant* new_value, Variant& value, bool want_result) {
  std::vector<Variant> call_args;
  call_args.reserve(static_cast<std::size_t>(args.ArgCount) + 1);
  auto add = [&](const Variant& v) {
    Variant arg;
    if (!AutomationArgument(v, arg))
      RaiseInterpreterError(errc::AutomationCallFailed, -1, std::string(identifier),
                            "argument of type " + pv::VarTypeAsText(v.Type()) + " not supported");
    call_args.push_back(std::move(arg));
  };
  for (std::int32_t i = 0; i < args.ArgCount && i < kScriptArgLimit; ++i) add(args.ArgValues[i]);
  if (new_value != nullptr) add(*new_value);
  value = Variant::Null();
  Variant result;
  try {
    object.Invoke(identifier, call_kind, call_args, want_result ? &result : nullptr);
  } catch (const EOleError& e) {
    RaiseInterpreterError(errc::AutomationCallFailed, -1, std::string(identifier), e.what());
  }
  if (want_result) value = std::move(result);
  return true;
}

}  // namespace

bool TScriptAdapter::GetAutomationMember(TScriptExpression* interpreter, std::string_view identifier,
                                         Variant& value, TScriptArgs& args) {
  TAutomationObject* object = AutomationOfTarget(args.TargetObject);
  if (object == nullptr) return false;
  InvokeAutomation(*object, identifier, TAutomationObject::kMethodOrGet, args, nullptr, value,
                   args.ValueWanted);
  args.IndexDone = true;
  return true;
}

bool TScriptAdapter::SetAutomationMember(TScriptExpression* interpreter, std::string_view identifier,
                                         const Variant& value, TScriptArgs& args) {
  TAutomationObject* object = AutomationOfTarget(args.TargetObject);
  if (object == nullptr) return false;
  Variant ignored;
  InvokeAutomation(*object, identifier, TAutomationObject::kPropertyPut, args, &value, ignored, false);
  return true;
}

bool TScriptAdapter::GetDefaultIndexedValue(TScriptExpression* interpreter, const Variant& indexed,
                                            Variant& value, TScriptArgs& args) {
  if (indexed.Type() != ObjectKindCode()) return false;
  ScriptObject* object = ObjectOfValue(indexed);
  if (object == nullptr) return false;
  for (const auto& e : default_indexed_getters_) {
    if (InheritsFrom(object->ClassInfo(), e->ClassRef)) {
      args.TargetObject = object;
      args.TargetKind = ObjectKindCode();
      UseEntry(interpreter, e->Identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, value, args);
      return true;
    }
  }
  return false;
}

bool TScriptAdapter::SetDefaultIndexedValue(TScriptExpression* interpreter, const Variant& indexed,
                                            const Variant& value, TScriptArgs& args) {
  if (indexed.Type() != ObjectKindCode()) return false;
  ScriptObject* object = ObjectOfValue(indexed);
  if (object == nullptr) return false;
  for (const auto& e : default_indexed_setters_) {
    if (InheritsFrom(object->ClassInfo(), e->ClassRef)) {
      args.TargetObject = object;
      args.TargetKind = ObjectKindCode();
      Variant v = value;
      UseEntry(interpreter, e->Identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, v, args);
      return true;
    }
  }
  return false;
}

}  // namespace interpreter
