// Members of automation objects: read, called and written through the object's dispatch interface.

#include <string>
#include <vector>

#include "interpreter/automation.h"
#include "interpreter/error_table.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Adds one argument in the kind the call passes it. A kind the call cannot pass (a date, an object,
// an array, ...) or an argument area that would overflow refuses the call.
void AddArgument(const Variant& v, TCallDesc& desc, std::size_t& area, std::vector<Variant>& params,
                 const std::string& member) {
  std::uint8_t kind = 0;
  // Every kind takes 4 bytes of the argument area except a double, which takes 8.
  std::size_t size = 4;
  Variant arg;
  switch (v.Type()) {
    case pv::varSmallint:
    case pv::varInteger:
    case pv::varShortInt:
    case pv::varByte:
    case pv::varWord:
    case pv::varLongWord:
    case pv::varInt64:
      // Every integer width goes out as one integer kind, so the member sees the same type for a
      // byte as for an Int64.
      kind = kDispatchArgInteger;
      arg = Variant::FromInteger(pv::ToInteger(v));
      break;
    case pv::varSingle:
    case pv::varDouble:
    case pv::varCurrency:
      // Single and currency values go out as doubles.
      kind = kDispatchArgDouble;
      size = 8;
      arg = Variant::FromDouble(pv::ToDouble(v));
      break;
    case pv::varBoolean:
      kind = kDispatchArgBoolean;
      arg = v;
      break;
    case pv::varString:
      kind = kDispatchArgString;
      arg = v;
      break;
    default:
      // Any other variant type is refused before anything is added, including empty and null
      // values.
      RaiseInterpreterError(errc::AutomationCallFailed, -1, member,
                            "Argument of type " + pv::VarTypeAsText(v.Type()) + " not supported");
  }
  // The size is checked before it is counted. Two integers and a double use 4 + 4 + 8 = 16 bytes,
  // and an argument whose bytes would pass kDispatchArgArea is refused.
  if (area + size > kDispatchArgArea)
    RaiseInterpreterError(errc::AutomationCallFailed, -1, member, "Too many arguments");
  area += size;
  // ArgTypes and params grow together, so the n-th kind describes the n-th pushed value.
  desc.ArgTypes[desc.ArgCount++] = kind;
  params.push_back(std::move(arg));
}

// The automation member read or write: the arguments in order, for a write the new value last.
void InvokeDispatchMember(TDispatchObject& object, std::string_view identifier, std::uint8_t call_kind,
                          const TScriptArgs& args, const Variant* new_value, Variant& value,
                          bool want_result) {
  const std::string member(identifier);
  TCallDesc desc;
  desc.CallType = call_kind;
  std::size_t area = 0;
  std::vector<Variant> params;
  // Arguments past kScriptArgLimit are left out, even when ArgCount is larger.
  for (std::int32_t i = 0; i < args.ArgCount && i < kScriptArgLimit; ++i)
    AddArgument(args.ArgValues[i], desc, area, params, member);
  // The new value of a write goes after all indexes.
  if (new_value != nullptr) AddArgument(*new_value, desc, area, params, member);
  // Starts as Null, so a call whose result is not wanted leaves Null in value.
  value = Variant::Null();
  // The name list holds only the member name followed by a zero character, with no argument names,
  // so every argument is positional.
  std::string names = member;
  names.push_back('\0');
  try {
    InvokeDispatch(want_result ? &value : nullptr, object, names, desc, params);
  } catch (const EOleError& e) {
    RaiseInterpreterError(errc::AutomationCallFailed, -1, member, e.what());
  }
}

}  // namespace

bool TScriptAdapter::GetAutomationMember(TScriptExpression* interpreter, std::string_view identifier,
                                         Variant& value, TScriptArgs& args) {
  TDispatchObject* object = AutomationOfTarget(args.TargetObject);
  // A target without an automation interface is declined with false, and nothing is called.
  if (object == nullptr) return false;
  NoteOutsideReached(interpreter);
  // The result is passed back only when args.ValueWanted is set.
  InvokeDispatchMember(*object, identifier, kDispatchMethodOrGet, args, nullptr, value, args.ValueWanted);
  args.IndexDone = true;
  return true;
}

bool TScriptAdapter::SetAutomationMember(TScriptExpression* interpreter, std::string_view identifier,
                                         const Variant& value, TScriptArgs& args) {
  TDispatchObject* object = AutomationOfTarget(args.TargetObject);
  if (object == nullptr) return false;
  NoteOutsideReached(interpreter);
  Variant ignored;
  // A write has no result, so a throwaway variant receives the Null.
  InvokeDispatchMember(*object, identifier, kDispatchPropertyPut, args, &value, ignored, false);
  return true;
}

}  // namespace interpreter
