// Function bodies: their scopes with parameters and Result, the parser-state stack and the lookup
// of local variables.

#include "interpreter/function_scope.h"
#include "interpreter/error_table.h"
#include "interpreter/exception_object.h"
#include "interpreter/function_desc.h"
#include "interpreter/script_function.h"
#include "interpreter/script_var.h"
#include "interpreter/values.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Adapter passed to DeclareVarSection and DeclareConstSection. The target is the current scope's
// TScriptVarList, handed through as void*.
void DeclareLocal(void* target, const std::string& unit_name, const std::string& identifier,
                  const std::string& type_name, VarType code, const Variant& value,
                  const ScriptDataTypeRef& data_type) {
  static_cast<TScriptVarList*>(target)->DeclareVariable(unit_name, identifier, type_name, code, value,
                                                        data_type);
}

// Name of the implicit local that holds a body's return value.
const std::string kResultName = "Result";

}  // namespace

TScriptFunction::TScriptFunction() = default;

TScriptFunction::~TScriptFunction() = default;

// Prepares a new run by resetting the loop and exit flags. It also closes every open scope,
// innermost first, and forgets the saved parser states, the current unit and instance, and the
// exception objects.
void TScriptFunction::InitRun() {
  TScriptExpression::InitRun();
  BreakFlag = false;
  ContinueFlag = false;
  ExitFlag = false;
  while (scope_depth_ > 0) RemoveScope();
  state_top_ = -1;
  CurrentUnitName.clear();
  CurrentInstance = 0;
  exception_objects_.clear();
}

// Runs the loaded source as an unnamed block. With no descriptor the body gets no parameters and
// only a Variant Result.
void TScriptFunction::RunSource() {
  InitRun();
  FetchNextToken();
  InterpretFunctionBody(nullptr);
}

TScriptVarList* TScriptFunction::LocalsOf() {
  return CurrentScope != nullptr ? &CurrentScope->Locals : nullptr;
}

// --- Parser states ---

void TScriptFunction::SaveParserState() {
  // The stack has kMaxSavedStates slots. A push is refused when the top index already stands on
  // the last slot, before it is incremented.
  if (state_top_ >= kMaxSavedStates - 1)
    RaiseInterpreterError(
        errc::InternalError, -1,
        "statements or calls nested more than " + std::to_string(kMaxSavedStates) + " deep");
  TParserState& state = ParserStateStack[++state_top_];
  state.Position = CurrentPosition();
  state.TokenValueIsName = token_value_is_name_;
  // Only the active token form is saved: the name when the token value is a name, otherwise the
  // Variant.
  if (token_value_is_name_) {
    state.TokenName = token_name_;
  } else {
    state.TokenValue = TokenValue;
  }
  state.Kind = CurrentKind;
  state.PreviousKind = PreviousKind;
  state.PushedBack = PushedBack;
  state.AssignmentAllowed = AssignmentAllowed;
}

void TScriptFunction::RestoreParserState() {
  if (state_top_ < 0) RaiseInterpreterError(errc::InternalError, -1, "no saved parser state");
  TParserState& state = ParserStateStack[state_top_--];
  GotoPosition(state.Position);
  token_value_is_name_ = state.TokenValueIsName;
  if (token_value_is_name_) {
    // The swap moves the saved name back without copying it. The slot keeps the previous name
    // until the next save overwrites it.
    token_name_.swap(state.TokenName);
  } else {
    TokenValue = std::move(state.TokenValue);
  }
  CurrentKind = state.Kind;
  PreviousKind = state.PreviousKind;
  PushedBack = state.PushedBack;
  AssignmentAllowed = state.AssignmentAllowed;
}

void TScriptFunction::DropParserState() {
  if (state_top_ < 0) RaiseInterpreterError(errc::InternalError, -1, "no saved parser state");
  // Discards the newest saved state without moving the parser. Its Variant is cleared so the value
  // it holds is released now.
  ParserStateStack[state_top_--].TokenValue.Clear();
}

// --- Scopes ---

void TScriptFunction::CheckParameterTypes() {
  // Array and record arguments are refused before the scope opens, with a message joining
  // StructuredParameterText and NotImplementedText.
  const TScriptArgs& args = *CurrentArgs;
  for (int i = 0; i < args.ArgCount; ++i) {
    if (IsArrayKindValue(args.ArgValues[i]) || IsRecordValue(args.ArgValues[i])) {
      std::string text(StructuredParameterText);
      text += NotImplementedText;
      RaiseInterpreterError(errc::InternalError, -1, std::move(text));
    }
  }
}

void TScriptFunction::OpenFunctionScope(const TScriptFunctionDesc* desc) {
  // Scope objects are reused. A new one is allocated only when the depth goes beyond every earlier
  // depth, because RemoveScope clears a scope rather than freeing it.
  if (scope_depth_ == static_cast<int>(scopes_.size())) scopes_.push_back(std::make_unique<Scope>());
  Scope* scope = scopes_[scope_depth_++].get();
  scope->Previous = CurrentScope;
  scope->CallerArgs = CurrentArgs;
  scope->BodyArgs = nullptr;
  scope->HasDesc = desc != nullptr;
  scope->ResultType = desc != nullptr ? desc->ResultType : pv::varVariant;
  scope->ParamCount = 0;
  CurrentScope = scope;
  try {
    ResultValue.Clear();
    TScriptArgs& caller = *CurrentArgs;
    if (desc != nullptr) {
      caller.HasVarParams = false;
      caller.ArgTypes = desc->ParamTypes;
      // A call by name may give more arguments than the function declares; they have no parameter.
      if (caller.ArgCount > desc->ParamCount) RaiseInterpreterError(errc::TooManyParameters, -1);
      // ParamNames only grows, so slots past ParamCount may hold names from an earlier call.
      // ParamCount bounds what FinishScope reads.
      if (scope->ParamNames.size() < static_cast<std::size_t>(caller.ArgCount))
        scope->ParamNames.resize(static_cast<std::size_t>(caller.ArgCount));
      for (int i = 0; i < caller.ArgCount; ++i) {
        const VarType code = desc->ParamTypes[i];
        scope->ParamNames[i] = desc->ParamNames[i];
        scope->ParamCount = i + 1;
        Variant value;
        // A var parameter receives the argument through CopyValue, a value parameter through
        // AssignValue. HasVarParams then tells FinishScope to write values back to the caller.
        if ((code & kVarParamFlag) != 0) {
          CopyValue(value, caller.ArgValues[i]);
          caller.HasVarParams = true;
        } else {
          AssignValue(value, caller.ArgValues[i]);
        }
        scope->Locals.DeclareVariable({}, desc->ParamNames[i], {}, code, std::move(value), nullptr);
      }
      // A function's Result starts as its data type's initial value when a data type is known. A
      // procedure, with ResultType 0, declares no Result.
      if (desc->ResultType != 0) {
        Variant initial;
        if (desc->ResultDataType) desc->ResultDataType->InitValue(initial);
        scope->Locals.DeclareVariable({}, kResultName, {}, desc->ResultType, std::move(initial),
                                      desc->ResultDataType);
      }
    } else {
      // An unnamed block still gets a Null Variant Result.
      scope->Locals.DeclareVariable({}, kResultName, {}, pv::varVariant, Variant::Null(), nullptr);
    }
  } catch (...) {
    // A scope that could not be opened completely is removed again.
    RemoveScope();
    throw;
  }
  // The body's argument block is taken only after every declaration succeeded. Calls made inside
  // the body use this block.
  scope->BodyArgs = arg_blocks_.Acquire();
  CurrentArgs = scope->BodyArgs;
}

// Closes a body that finished normally: it gives back the body's block and makes the caller's
// block current. It then writes var parameters back and hands Result over in ResultValue.
// RemoveScope must still follow.
void TScriptFunction::FinishScope() {
  Scope* scope = CurrentScope;
  arg_blocks_.Release(scope->BodyArgs);
  scope->BodyArgs = nullptr;
  CurrentArgs = scope->CallerArgs;
  TScriptArgs& caller = *CurrentArgs;
  const std::int32_t count = caller.ArgCount;
  if (caller.HasVarParams) {
    // The target and the argument count are cleared before the lookups below, which use the
    // caller's block as their args. The count is put back at the end.
    caller.TargetObject = nullptr;
    caller.TargetKind = 0;
    caller.TargetHolder.Clear();
    caller.ArgCount = 0;
    for (int i = 0; i < count && i < scope->ParamCount; ++i) {
      // Only var parameters are written back, each into the caller's slot of the same index. For
      // f(a, var b), only ArgValues[1] is refreshed.
      if (!scope->ParamNames[i].empty() && (caller.ArgTypes[i] & kVarParamFlag) != 0)
        GetIdentifierValue(scope->ParamNames[i], caller.ArgValues[i], caller);
    }
  }
  // Result is copied out for unnamed blocks and functions. A declared procedure leaves ResultValue
  // as it was cleared at opening.
  if (!scope->HasDesc || scope->ResultType != 0) {
    if (const TScriptVar* result = scope->Locals.FindVariable({}, kResultName))
      CopyValue(ResultValue, result->Value);
  }
  caller.ArgCount = count;
}

void TScriptFunction::RemoveScope() {
  // Undoes OpenFunctionScope whether or not the body finished. A body block still held is
  // released, and the recorded caller block becomes current again. It needs scope_depth_ above 0.
  Scope* scope = scopes_[--scope_depth_].get();
  if (scope->BodyArgs != nullptr) {
    arg_blocks_.Release(scope->BodyArgs);
    scope->BodyArgs = nullptr;
  }
  if (scope->CallerArgs != nullptr) CurrentArgs = scope->CallerArgs;
  CurrentScope = scope->Previous;
  scope->Locals.Clear();
  scope->Previous = nullptr;
  scope->CallerArgs = nullptr;
}

// The order is fixed: parameter check, scope opening, any number of var and const sections, then
// exactly one compound statement. On success and on failure the scope is removed and ExitFlag
// cleared, so an Exit ends only this body.
void TScriptFunction::InterpretFunctionBody(const TScriptFunctionDesc* desc) {
  CheckParameterTypes();
  OpenFunctionScope(desc);
  ExitFlag = false;
  try {
    for (;;) {
      if (CurrentKind == KwVar) {
        DeclareVarSection(&DeclareLocal, &CurrentScope->Locals);
        FetchNextToken();
      } else if (CurrentKind == KwConst) {
        DeclareConstSection(&DeclareLocal, &CurrentScope->Locals);
        FetchNextToken();
      } else if (CurrentKind == KwBegin) {
        ExecuteCompound();
        break;
      } else {
        RaiseExpected("'begin'");
      }
    }
    // A semicolon must follow the compound statement unless Exit ended the body.
    if (!ExitFlag && CurrentKind != Semicolon) RaiseExpected("';'");
    FinishScope();
  } catch (std::exception& e) {
    // An error derived from std::exception gets the function's unit attached before it leaves.
    // Other exceptions pass through unchanged.
    AttachError(e, desc != nullptr ? std::string_view(desc->UnitName) : std::string_view());
    RemoveScope();
    ExitFlag = false;
    throw;
  } catch (...) {
    RemoveScope();
    ExitFlag = false;
    throw;
  }
  RemoveScope();
  ExitFlag = false;
}

// --- Local variables in resolution ---

bool TScriptFunction::GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) {
  // Only the innermost scope's locals are searched, not the scopes it hides. A name not found
  // there falls back to the expression-level lookup.
  if (CurrentScope != nullptr) {
    try {
      if (CurrentScope->Locals.GetVariableValue(identifier, value, args)) return true;
    } catch (std::exception& e) {
      AttachError(e, {});
      throw;
    }
  }
  return TScriptExpression::GetIdentifierValue(identifier, value, args);
}

bool TScriptFunction::SetIdentifierValue(const std::string& identifier, const Variant& value,
                                         TScriptArgs& args) {
  if (CurrentScope != nullptr) {
    try {
      if (CurrentScope->Locals.SetVariableValue(identifier, value, args)) return true;
    } catch (std::exception& e) {
      AttachError(e, {});
      throw;
    }
  }
  return TScriptExpression::SetIdentifierValue(identifier, value, args);
}

}  // namespace interpreter
