// Members of host objects, class references and interfaces: published properties, what a host
// registered for their classes, direct methods, "Free" and the default indexed property.

#include <array>
#include <string>
#include <vector>

#include "interpreter/error_table.h"
#include "interpreter/published_properties.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "interpreter/script_interface.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Gives the target as a ScriptObject only when the args mark it as an object. Class references and
// interfaces give null.
ScriptObject* TargetObjectOf(const TScriptArgs& args) {
  return args.TargetKind == ObjectKindCode() ? static_cast<ScriptObject*>(args.TargetObject) : nullptr;
}

// An object target fits an entry registered for its class or an ancestor; a class target fits only
// the entry registered for exactly that class.
bool TargetFits(const TScriptArgs& args, TClassRef entry_class) {
  // For example, an entry registered for a base class fits an object of a derived class. It does
  // not fit a class reference to the derived class.
  if (args.TargetKind == ObjectKindCode()) {
    const auto* object = static_cast<const ScriptObject*>(args.TargetObject);
    return object != nullptr && InheritsFrom(object->ClassInfo(), entry_class);
  }
  if (args.TargetKind == ClassKindCode())
    return entry_class != nullptr && static_cast<TClassRef>(args.TargetObject) == entry_class;
  return false;
}

// These types pass to a direct method as one 64-bit slot. String is also accepted, but only for
// the first two arguments.
bool IsDirectArgumentType(VarType t) {
  return t == pv::varInteger || t == pv::varBoolean || t == pv::varSmallint || t == ObjectKindCode() ||
         t == PointerKindCode();
}

// An object argument passes the live object's address; nil, Null and no value pass none. Any other
// value is no object: passing its payload would hand the host an address that is none.
std::uint64_t ObjectSlot(const Variant& v) {
  // For example, a nil pointer gives slot 0, while an Integer 5 throws a type-cast error.
  if (v.Type() == ObjectKindCode()) return reinterpret_cast<std::uintptr_t>(LiveObjectOfValue(v));
  if (v.IsEmpty() || v.IsNull() || (v.Type() == PointerKindCode() && PointerOfValue(v) == nullptr)) return 0;
  throw pv::TypeCastError(v.Type(), ObjectKindCode());
}

// The slot of one of the first two direct-method arguments, given as it stands: its payload, the
// text's address for a String (a value that is no String is made one first, kept in `texts`).
std::uint64_t RawSlot(const Variant& v, VarType declared, std::vector<std::string>& texts) {
  if (declared == ObjectKindCode()) return ObjectSlot(v);
  if (declared == pv::varString) {
    // A String passes the address of its own text. Any other value is converted, and the converted
    // text lives in texts until the call returns.
    if (v.IsString()) return reinterpret_cast<std::uintptr_t>(v.RawString().data());
    texts.push_back(pv::ToString(v));
    return reinterpret_cast<std::uintptr_t>(texts.back().c_str());
  }
  return v.PayloadWord();
}

// The slot of a further direct-method argument, converted to its declared type.
std::uint64_t ConvertedSlot(const Variant& v, VarType declared) {
  if (declared == ObjectKindCode()) return ObjectSlot(v);
  if (declared == PointerKindCode() && v.Type() == declared) return v.PayloadWord();
  // Smallint arguments are cut to 16 bits and sign-extended, so 70000 becomes 4464. Other types
  // widen the 32-bit integer with its sign, so -1 fills all 64 bits.
  if (declared == pv::varSmallint)
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(pv::ToInteger(v))));
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(pv::ToInteger(v)));
}

}  // namespace

TScriptMethod* TScriptAdapter::FindFittingMethod(const TScriptIdentifierList<TScriptMethod>& list,
                                                 std::string_view identifier, const TScriptArgs& args) const {
  // The list is sorted by identifier. The walk starts at the first entry of that name, stops at
  // the first entry of another name, and returns the first entry that has an accessor and fits the
  // target.
  for (std::size_t i = list.LocateSorted(identifier).index; i < list.Count(); ++i) {
    TScriptMethod& e = list[i];
    if (!SameIdentifier(e.Identifier, identifier)) break;
    if (e.Accessor && TargetFits(args, e.ClassRef)) return &e;
  }
  return nullptr;
}

bool TScriptAdapter::GetMember(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                               TScriptArgs& args) {
  // Lookup order is: a published property of an object target, then registered getters, then Free.
  // The first success wins, so a fitting getter named Free is used in place of the built-in one.
  ScriptObject* object = TargetObjectOf(args);
  if (object != nullptr && GetPublishedProperty(*object, identifier, value)) {
    NoteOutsideReached(interpreter);
    return true;
  }
  if (TScriptMethod* e = FindFittingMethod(member_getters_, identifier, args)) {
    UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, value, args);
    return true;
  }
  if (object != nullptr && SameIdentifier(identifier, "Free")) {
    // Only what a script may free is freed; anything else is no member of that name. Other values
    // that refer to a freed object find nothing from now on.
    if (!object->FreeByScript()) return false;
    NoteOutsideReached(interpreter);
    // The target is cleared so the caller's args no longer refer to the freed object.
    args.TargetObject = nullptr;
    value = Variant::Null();
    return true;
  }
  return false;
}

bool TScriptAdapter::SetMember(TScriptExpression* interpreter, std::string_view identifier,
                               const Variant& value, TScriptArgs& args) {
  ScriptObject* object = TargetObjectOf(args);
  // Only object targets can be written; class and interface targets find no setter.
  if (object == nullptr) return false;
  if (SetPublishedProperty(*object, identifier, value)) {
    NoteOutsideReached(interpreter);
    return true;
  }
  // Setters are searched in registration order, not through a sorted list. The value is copied
  // because UseEntry takes a modifiable Variant.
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
  // IndexDone tells the caller that the member itself consumed the index.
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
  // The target is taken as a shared payload, and only a TScriptInterface is asked; any other
  // payload supports nothing.
  const auto* object = target != nullptr
                           ? dynamic_cast<const TScriptInterface*>(static_cast<pv::SharedPayload*>(target))
                           : nullptr;
  return object != nullptr && object->Supports(interface_id);
}

bool TScriptAdapter::GetInterfaceMember(TScriptExpression* interpreter, std::string_view identifier,
                                        Variant& value, TScriptArgs& args) {
  // Same sorted walk as FindFittingMethod, but entries are matched by interface id instead of by
  // class.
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
  // The first registered method that has code, fits the target and matches the name is used.
  for (const auto& e : direct_methods_) {
    if (e->Code != nullptr && TargetFits(args, e->ClassRef) && SameIdentifier(e->Identifier, identifier)) {
      found = e.get();
      break;
    }
  }
  if (found == nullptr) return false;
  const TScriptDMethod& e = *found;
  NoteOutsideReached(interpreter);
  args.ResolvedName.assign(identifier);
  BeforeEntryUse(interpreter, args, e.Data);
  CheckArguments(args, e.ParamCount, e.ParamTypes);
  const std::string name(identifier);
  // Bit 1 of CallFlags must be set, or the call is refused with the method's name.
  if ((e.CallFlags & 1) == 0) RaiseInterpreterError(errc::CallingConvention, -1, name);

  // Every check comes before the call.
  std::array<std::uint64_t, kScriptArgLimit> slots{};
  std::vector<std::string> texts;
  texts.reserve(2);  // their addresses are passed: no reallocation
  // A negative ParamCount takes as many slots as arguments were given.
  const std::int32_t count = e.ParamCount < 0 ? args.ArgCount : e.ParamCount;
  for (std::int32_t i = 0; i < count && i < kScriptArgLimit; ++i) {
    // The var and const flags are masked off before the type checks.
    const VarType declared = e.ParamTypes[i] & pv::varTypeMask;
    // The first two arguments pass raw and may be strings. Later ones are converted and may not
    // be, so a String in third place raises MethodArgumentType.
    if (i < 2) {
      if (!IsDirectArgumentType(declared) && declared != pv::varString)
        RaiseInterpreterError(errc::MethodArgumentType, -1, name);
      slots[i] = RawSlot(args.ArgValues[i], declared, texts);
    } else {
      if (!IsDirectArgumentType(declared)) RaiseInterpreterError(errc::MethodArgumentType, -1, name);
      slots[i] = ConvertedSlot(args.ArgValues[i], declared);
    }
  }
  const VarType result_type = e.DirectResultType;
  // The result type is also checked before the host code runs, so a refused result type never
  // follows a completed call.
  if (result_type != 0 && !IsDirectArgumentType(result_type))
    RaiseInterpreterError(errc::MethodResultType, -1, name);

  const std::uint64_t result =
      e.Code(object, std::span<const std::uint64_t>(slots.data(), static_cast<std::size_t>(count)));
  // Only the low 32 bits count. Integer and object results take all of them; Smallint takes the
  // low 16 unsigned, so 0xFFFF reads as 65535; Boolean takes the low byte.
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

bool TScriptAdapter::GetDefaultIndexedValue(TScriptExpression* interpreter, const Variant& indexed,
                                            Variant& value, TScriptArgs& args) {
  // Only a live object value has a default indexed property. The first registered getter whose
  // class is an ancestor of the object's class is used, and the object becomes the args' target.
  if (indexed.Type() != ObjectKindCode()) return false;
  ScriptObject* object = LiveObjectOfValue(indexed);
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
  ScriptObject* object = LiveObjectOfValue(indexed);
  if (object == nullptr) return false;
  for (const auto& e : default_indexed_setters_) {
    if (InheritsFrom(object->ClassInfo(), e->ClassRef)) {
      args.TargetObject = object;
      args.TargetKind = ObjectKindCode();
      // The value is copied because UseEntry takes a modifiable Variant.
      Variant v = value;
      UseEntry(interpreter, e->Identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, v, args);
      return true;
    }
  }
  return false;
}

}  // namespace interpreter
