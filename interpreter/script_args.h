#pragma once
// TScriptArgs: the argument block of one identifier evaluation. The evaluator fills it (arguments,
// target of a "." chain); resolution checks the arguments against a callee's declaration and calls
// registered routines with it.

#include <array>
#include <cstdint>
#include <string>

#include "platform/variant/variant.h"

namespace interpreter {

// Arguments per list, parameters per function, fields per record type, used units per unit.
inline constexpr int kScriptArgLimit = 33;

// A parameter type code: a variant type code, with these flags for var and const parameters.
inline constexpr std::uint16_t kVarParamFlag = 0x4000;
inline constexpr std::uint16_t kConstParamFlag = 0x8000;

using TNameArray = std::array<std::string, kScriptArgLimit>;
using TValueArray = std::array<platform::variant::Variant, kScriptArgLimit>;
using TParamTypes = std::array<std::uint16_t, kScriptArgLimit>;

struct TScriptArgs {
  // For each argument written as a bare identifier, its text; else empty.
  TNameArray ArgNames;
  // A named argument meets a var parameter: the caller writes var arguments back after the call.
  bool HasVarParams = false;
  // The identifier being resolved, set before a registered routine runs so that it can read it.
  std::string ResolvedName;
  std::int32_t ArgCount = 0;
  // Declared parameter types of the callee, copied in by the argument check.
  TParamTypes ArgTypes{};
  TValueArray ArgValues;
  // The identifier's value is used by what follows it.
  bool ValueWanted = false;
  // The block serves the right side of an assignment.
  bool AssignmentSource = false;
  // The value left of ".": its payload as a pointer (nullptr for a plain identifier) and its type
  // code. For the record kind and for automation objects the payload is the value's
  // platform::variant::SharedPayload; for the object kind the live ScriptObject its handle names;
  // for the class kind a ScriptClassInfo (script_object.h).
  void* TargetObject = nullptr;
  std::uint16_t TargetKind = 0;
  // The value whose member an assignment stores into: an automation object or interface kept
  // alive, or an object value by which the object is found again after the right side ran.
  platform::variant::Variant TargetHolder;
  // The arguments were written between "[" and "]".
  bool Bracketed = false;
  // The resolver has applied the bracketed arguments itself.
  bool IndexDone = false;

  // Resets count, target and flags; names, values, types, ValueWanted and AssignmentSource stay.
  void Clear() {
    ArgCount = 0;
    TargetObject = nullptr;
    TargetKind = 0;
    HasVarParams = false;
    Bracketed = false;
    IndexDone = false;
    TargetHolder.Clear();
  }
};

}  // namespace interpreter
