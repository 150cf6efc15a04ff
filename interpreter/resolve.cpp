// Identifier resolution: reading and assigning names in the registry's fixed order, the argument
// check, record members, the built-in names, casts and the automation creators.

#include <array>
#include <string>

#include "interpreter/automation.h"
#include "interpreter/error_table.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "interpreter/script_expression.h"
#include "interpreter/script_records.h"
#include "interpreter/type_names.h"
#include "interpreter/value_cast.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// A null target gives null; any other target is taken as a shared payload, and the dynamic_cast
// gives null when that payload is not a record holder, so callers must check the result before
// reaching into it.
TScriptRecHolder* HolderOfTarget(void* target) {
  return target != nullptr ? dynamic_cast<TScriptRecHolder*>(static_cast<pv::SharedPayload*>(target))
                           : nullptr;
}

// Both kinds take the member and direct-method lookups when reading; assignment in ResolveSet
// accepts only the object kind.
bool IsObjectOrClass(VarType kind) {
  return kind == ObjectKindCode() || kind == ClassKindCode();
}

// Restores the argument count on every way out.
class ArgCountSuspended {
 public:
  // Saves ArgCount and sets it to 0, so the lookups in scope run as if the name had no arguments;
  // the destructor puts the count back even when a lookup raises.
  explicit ArgCountSuspended(TScriptArgs& args) : args_(args), saved_(args.ArgCount) { args.ArgCount = 0; }
  ~ArgCountSuspended() { args_.ArgCount = saved_; }
  // Copying is deleted because two guards over the same arguments would each restore the saved
  // count.
  ArgCountSuspended(const ArgCountSuspended&) = delete;
  ArgCountSuspended& operator=(const ArgCountSuspended&) = delete;

 private:
  TScriptArgs& args_;
  std::int32_t saved_;
};

// Which of the three automation creator names an identifier is; kNone means it is none of them.
enum class Creator { kNone, kCreate, kGetActive, kGet };

// Compares through SameIdentifier, so case does not matter; any other name gives kNone, and
// CallAutomationCreator then declines.
Creator CreatorOf(std::string_view identifier) {
  if (SameIdentifier(identifier, "CreateOleObject")) return Creator::kCreate;
  if (SameIdentifier(identifier, "GetActiveOleObject")) return Creator::kGetActive;
  if (SameIdentifier(identifier, "GetOleObject")) return Creator::kGet;
  return Creator::kNone;
}

}  // namespace

// Does nothing here; callers run it with the entry's Data before the argument check and the
// accessor.
void TScriptAdapter::BeforeEntryUse(TScriptExpression* interpreter, TScriptArgs& args, void* data) {}

// A null interpreter is tolerated and leaves nothing marked.
void TScriptAdapter::NoteOutsideReached(TScriptExpression* interpreter) {
  if (interpreter != nullptr) interpreter->OutsideReached = true;
}

// A declared count of -1 accepts any arguments and returns before anything is touched, leaving
// ArgTypes and HasVarParams as they were. Otherwise the count must match exactly: declared 2 with
// 3 given raises TooManyParameters, with 1 given NotEnoughParameters.
void TScriptAdapter::CheckArguments(TScriptArgs& args, std::int32_t declared_count,
                                    std::span<const VarType> declared_types) {
  if (declared_count == -1) return;
  if (declared_count < args.ArgCount) RaiseInterpreterError(errc::TooManyParameters, -1);
  if (declared_count > args.ArgCount) RaiseInterpreterError(errc::NotEnoughParameters, -1);
  args.HasVarParams = false;
  // The copy is capped by both spans, so declared types never overrun ArgTypes; the slots behind
  // them are zeroed.
  const std::size_t n = std::min(declared_types.size(), args.ArgTypes.size());
  std::copy_n(declared_types.begin(), n, args.ArgTypes.begin());
  std::fill(args.ArgTypes.begin() + static_cast<std::ptrdiff_t>(n), args.ArgTypes.end(), VarType{0});
  // ArgNames is indexed only up to the argument limit.
  const std::int32_t count = std::min<std::int32_t>(args.ArgCount, kScriptArgLimit);
  for (std::int32_t i = 0; i < count; ++i) {
    // HasVarParams is set when any named argument has its declared type flagged as a var
    // parameter; one is enough, so the scan stops there.
    if (!args.ArgNames[i].empty() && (args.ArgTypes[i] & kVarParamFlag) != 0) {
      args.HasVarParams = true;
      break;
    }
  }
}

// Order: mark the interpreter, record the resolved name, run the hook when announce is set, check
// the arguments, then call the accessor. Without an accessor, value is left as it came.
void TScriptAdapter::UseEntry(TScriptExpression* interpreter, std::string_view identifier,
                              const TScriptAccessor& accessor, std::int32_t param_count,
                              std::span<const VarType> param_types, void* data, Variant& value,
                              TScriptArgs& args, bool announce) {
  NoteOutsideReached(interpreter);
  args.ResolvedName.assign(identifier);
  if (announce) BeforeEntryUse(interpreter, args, data);
  CheckArguments(args, param_count, param_types);
  if (accessor) accessor(value, args);
}

// ---- Reading ----

bool TScriptAdapter::ResolveGet(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                                TScriptArgs& args) {
  // Registration clears sorted_, and the FindSorted lookups below search lists that SortEntries
  // orders by name, so this runs before any of them.
  EnsureSorted();
  const bool has_target = args.TargetObject != nullptr;
  const VarType kind = args.TargetKind;

  // A name followed by brackets. The lookups run in this order: record field or record getter,
  // indexed object member, plain member or direct method with no arguments, automation member,
  // then the common tail.
  if (args.Bracketed) {
    if (has_target) {
      if (kind == RecordKindCode()) {
        TScriptRecHolder* holder = HolderOfTarget(args.TargetObject);
        if (holder != nullptr && GetRecordMember(interpreter, *holder, identifier, value, args)) {
          args.IndexDone = false;  // the caller indexes the field's value
          return true;
        }
      } else if (IsObjectOrClass(kind)) {
        // An indexed member receives the bracket contents as its arguments.
        if (GetIndexedMember(interpreter, identifier, value, args)) return true;
        // A plain member whose value the caller then indexes.
        ArgCountSuspended suspended(args);
        // Both run with ArgCount 0, so a member taking no arguments is found; the bracket
        // arguments return when the guard leaves scope.
        if (GetMember(interpreter, identifier, value, args) ||
            CallDirectMethod(interpreter, identifier, value, args))
          return true;
      } else if (kind == pv::varDispatch) {
        // Automation members receive the bracket arguments themselves.
        if (GetAutomationMember(interpreter, identifier, value, args)) return true;
      }
    }
    // Reached also with a target whose own lookup found nothing, e.g. a record without that field.
    return GetCommonTail(interpreter, identifier, value, args);
  }

  // Without brackets there is one lookup per target kind; interface members (varUnknown) are tried
  // only on this path.
  if (has_target) {
    bool found = false;
    if (IsObjectOrClass(kind)) {
      found = GetMember(interpreter, identifier, value, args) ||
              CallDirectMethod(interpreter, identifier, value, args);
    } else if (kind == pv::varUnknown) {
      found = GetInterfaceMember(interpreter, identifier, value, args);
    } else if (kind == RecordKindCode()) {
      TScriptRecHolder* holder = HolderOfTarget(args.TargetObject);
      // A target that is not a record holder counts as not found, not as an error.
      found = holder != nullptr && GetRecordMember(interpreter, *holder, identifier, value, args);
    } else if (kind == pv::varDispatch) {
      found = GetAutomationMember(interpreter, identifier, value, args);
    }
    // A name that is no member of the target still reaches source variables, units and get
    // handlers.
    return found || GetCommonTail(interpreter, identifier, value, args);
  }

  // With no target, registered names come first, then the common tail.
  return GetWithoutTarget(interpreter, identifier, value, args) ||
         GetCommonTail(interpreter, identifier, value, args);
}

// First match wins, in this order: class references, nil, Null, constants, functions, external
// functions, automation creators, type-name casts. So a constant called Null is never reached, and
// a function named like a type hides the cast.
bool TScriptAdapter::GetWithoutTarget(TScriptExpression* interpreter, std::string_view identifier,
                                      Variant& value, TScriptArgs& args) {
  if (const TScriptClass* c = class_references_.FindSorted(identifier)) {
    NoteOutsideReached(interpreter);
    // A class name alone yields the class itself.
    if (args.ArgCount == 0) {
      ClassToValue(c->ClassRef, value);
      return true;
    }
    // With exactly one argument the class name acts as a cast.
    if (args.ArgCount > 1) RaiseInterpreterError(errc::TooManyParameters, -1);
    // A cast by a class name: the argument as it is (an object stays an object, a class a class).
    BeforeEntryUse(interpreter, args, c->Data);
    value = args.ArgValues[0];
    return true;
  }

  // nil and Null come before the constants, so these two built-ins cannot be redefined as
  // constants.
  if (SameIdentifier(identifier, "nil")) {
    PointerToValue(nullptr, value);
    return true;
  }
  if (SameIdentifier(identifier, "Null")) {
    value = Variant::Null();
    return true;
  }

  // Constants get no argument check, so arguments written after a constant name are ignored here.
  if (const TScriptConst* c = constants_.FindSorted(identifier)) {
    NoteOutsideReached(interpreter);
    BeforeEntryUse(interpreter, args, c->Data);
    value = c->Value;
    return true;
  }

  if (const TScriptMethod* f = functions_.FindSorted(identifier)) {
    UseEntry(interpreter, identifier, f->Accessor, f->ParamCount, f->ParamTypes, f->Data, value, args);
    return true;
  }

  // External functions are found by FindFirst, so the first registration of a name wins; the hook
  // runs before the argument check, the same order as in UseEntry.
  if (const TScriptExtFunction* f = external_functions_.FindFirst(identifier)) {
    NoteOutsideReached(interpreter);
    args.ResolvedName.assign(identifier);
    BeforeEntryUse(interpreter, args, f->Data);
    CheckArguments(args, f->Desc.ParamCount, f->Desc.ParamTypes);
    CallExternalFunction(*f, args, value);
    return true;
  }

  if (CallAutomationCreator(interpreter, identifier, value, args)) return true;

  // A nonzero code means the identifier names a simple type, as in a call like TypeName(x).
  if (const VarType code = VarTypeOfTypeName(identifier); code != 0) {
    // A cast without an argument has nothing to cast.
    if (args.ArgCount < 1) RaiseInterpreterError(errc::NotEnoughParameters, -1);
    // Only the first argument is cast; further arguments are not rejected here.
    value = CastToSimpleType(args.ArgValues[0], code);
    return true;
  }
  return false;
}

// Takes exactly one argument, declared as a string and converted to the class name; the chosen
// registry call makes or finds the object, which becomes the value.
bool TScriptAdapter::CallAutomationCreator(TScriptExpression* interpreter, std::string_view identifier,
                                           Variant& value, TScriptArgs& args) {
  const Creator creator = CreatorOf(identifier);
  if (creator == Creator::kNone) return false;
  NoteOutsideReached(interpreter);
  // The declared type list for CheckArguments: one string parameter.
  static constexpr std::array<VarType, 1> kOneString = {pv::varString};
  CheckArguments(args, 1, kOneString);
  // Conversion failures raise the platform's conversion error.
  const std::string class_name = pv::ToString(args.ArgValues[0]);
  const AutomationRegistry& registry = AutomationClasses();
  TDispatchRef object;
  switch (creator) {
    case Creator::kCreate:
      object = registry.Create(class_name);
      break;
    case Creator::kGetActive:
      object = registry.GetActive(class_name);
      break;
    // GetOleObject tries the running instance first and creates one only when GetActive raises an
    // automation error; any other exception propagates.
    case Creator::kGet:
      try {
        object = registry.GetActive(class_name);
      } catch (const EOleError&) {
        object = registry.Create(class_name);
      }
      break;
    // Unreachable after the early return; it keeps the switch covering every enumerator.
    case Creator::kNone:
      return false;
  }
  AutomationToValue(std::move(object), value);
  return true;
}

bool TScriptAdapter::GetCommonTail(TScriptExpression* interpreter, std::string_view identifier,
                                   Variant& value, TScriptArgs& args) {
  // Script variables come first, so they answer before units and handlers.
  if (source_variables_.GetVariableValue(identifier, value, args)) return true;

  // A unit name is accepted only when there is no object or class target, so members of an object
  // are not hidden by unit names.
  if (args.TargetObject == nullptr || !IsObjectOrClass(args.TargetKind)) {
    if (TScriptSrcUnit* unit = source_units_.FindFirst(identifier)) {
      // A unit name takes no arguments; any given raise an error.
      CheckArguments(args, 0, {});
      ObjectToValue(unit, value);
      return true;
    }
  }

  // The interpreter is marked once when handlers exist, even if none of them answers.
  if (!get_handlers_.empty()) NoteOutsideReached(interpreter);
  for (const TScriptGetHandler& handler : get_handlers_) {
    bool done = false;
    // Handlers run in registration order; the first one that sets done ends the search.
    handler(*this, identifier, value, args, done);
    if (done) return true;
  }
  return false;
}

// ---- Assigning ----

bool TScriptAdapter::ResolveSet(TScriptExpression* interpreter, std::string_view identifier,
                                const Variant& value, TScriptArgs& args) {
  // Same ordering need as in ResolveGet.
  EnsureSorted();
  const bool has_target = args.TargetObject != nullptr;
  const VarType kind = args.TargetKind;

  // Bracketed assignment is tried only on an object target with an indexed setter. Class, record
  // and automation targets fall straight through to script variables and set handlers.
  if (args.Bracketed) {
    if (has_target && kind == ObjectKindCode() && SetIndexedMember(interpreter, identifier, value, args))
      return true;
  } else if (has_target) {
    // Class targets take no member assignment; only the object kind reaches SetMember.
    if (kind == ObjectKindCode()) {
      if (SetMember(interpreter, identifier, value, args)) return true;
    } else if (kind == RecordKindCode()) {
      TScriptRecHolder* holder = HolderOfTarget(args.TargetObject);
      if (holder != nullptr && SetRecordMember(interpreter, *holder, identifier, value, args)) return true;
    } else if (kind == pv::varDispatch) {
      // SetAutomationMember is handed a local copy, not the caller's value.
      const Variant copy = value;
      if (SetAutomationMember(interpreter, identifier, copy, args)) return true;
    }
  }

  // Reached also when a target had no such member, so a script variable of that name is assigned
  // instead.
  if (source_variables_.SetVariableValue(identifier, value, args)) return true;

  if (!set_handlers_.empty()) NoteOutsideReached(interpreter);
  for (const TScriptSetHandler& handler : set_handlers_) {
    bool done = false;
    handler(*this, identifier, value, args, done);
    if (done) return true;
  }
  return false;
}

// ---- Records ----

bool TScriptAdapter::GetRecordMember(TScriptExpression* interpreter, TScriptRecHolder& holder,
                                     std::string_view identifier, Variant& value, TScriptArgs& args) {
  // The holder's own field table is searched before the registered record getters.
  if (const TScriptRecField* field = holder.FindField(identifier)) {
    ReadRecordField(*field, holder.Data(), value);
    return true;
  }
  for (const auto& e : record_getters_) {
    // Getters match by the identical record type reference and the name. A getter whose type name
    // was unknown when it was registered holds a null type and never matches.
    if (e->RecordType && e->RecordType == holder.RecordType() && SameIdentifier(e->Identifier, identifier)) {
      // announce is false, so BeforeEntryUse is not run for record members.
      UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, value, args,
               false);
      return true;
    }
  }
  return false;
}

bool TScriptAdapter::SetRecordMember(TScriptExpression* interpreter, TScriptRecHolder& holder,
                                     std::string_view identifier, const Variant& value, TScriptArgs& args) {
  if (const TScriptRecField* field = holder.FindField(identifier)) {
    WriteRecordField(*field, holder.Data(), value);
    return true;
  }
  for (const auto& e : record_setters_) {
    if (e->RecordType && e->RecordType == holder.RecordType() && SameIdentifier(e->Identifier, identifier)) {
      // The accessor takes a mutable value, so it gets a copy; changes it makes do not reach the
      // caller.
      Variant v = value;
      UseEntry(interpreter, identifier, e->Accessor, e->ParamCount, e->ParamTypes, e->Data, v, args, false);
      return true;
    }
  }
  return false;
}

// Looks up the type now registered under the holder's type name and rebinds the holder to it;
// false when the value holds no record.
bool TScriptAdapter::BindRecordType(const Variant& value) {
  TScriptRecHolder* holder = RecordHolderOfValue(value);
  if (holder == nullptr) return false;
  return holder->RebindRecordType(FindRecordTypeRef(holder->RecordTypeName()));
}

// False, leaving value untouched, when no record type has that name.
bool TScriptAdapter::NewRecordValue(std::string_view record_type_name, Variant& value) {
  const TScriptRecordRef type = FindRecordTypeRef(record_type_name);
  if (!type) return false;
  NewRecordInstance(type, value);
  return true;
}

}  // namespace interpreter
