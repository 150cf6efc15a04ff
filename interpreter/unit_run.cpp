// Running compiled code: calls by name, calls of source functions from expressions, and running a
// whole source.

#include "interpreter/error_table.h"
#include "interpreter/function_desc.h"
#include "interpreter/object_handles.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_form.h"
#include "interpreter/script_unit.h"
#include "interpreter/values.h"

namespace interpreter {

namespace {
// Name of the function that RunSource looks up and runs after parsing a unit's declarations.
const std::string kMainName = "main";
}  // namespace

TScriptUnit::TScriptUnit() = default;

TScriptUnit::~TScriptUnit() = default;

// Prepares a fresh run. The adapter forgets the source functions of the last run, and
// text_replaced_ starts false because the lexer now holds the text being compiled.
void TScriptUnit::InitRun() {
  TScriptFunction::InitRun();
  OwnAdapter->ClearSourceEntries();
  UnitSection = TUnitSection::None;
  text_replaced_ = false;
}

// After the text changes, this unit's BodyStart positions no longer match the lexer's text, so
// ExecuteFunction reloads the unit's text before jumping to a body.
void TScriptUnit::SourceTextChanged() {
  TScriptFunction::SourceTextChanged();
  text_replaced_ = true;
}

// Resolves a name the base class does not know as a call of a source function. A bare name is
// looked up in the current unit and Unit.Name in that unit. Form.Name is a method of the form's
// class, run with the form's handle as the current instance.
bool TScriptUnit::GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) {
  if (TScriptFunction::GetIdentifierValue(identifier, value, args)) return true;
  const TScriptFunctionDesc* desc = nullptr;
  std::uint64_t instance = CurrentInstance;
  if (args.TargetObject == nullptr) {
    desc = OwnAdapter->FindSourceFunction(CurrentUnitName, identifier, {});
  } else if (args.TargetKind == ObjectKindCode()) {
    auto* target = static_cast<ScriptObject*>(args.TargetObject);
    if (auto* unit = dynamic_cast<TScriptSrcUnit*>(target)) {
      // Unit.Name: a function of that unit.
      desc = OwnAdapter->FindSourceFunction(unit->Identifier, identifier, {});
    } else if (TScriptForm* form = FormOf(target)) {
      // Form.Name: a method of the form's class, run as a method of that form.
      desc = OwnAdapter->FindSourceFunction(form->UnitName, identifier, form->ClassName);
      instance = HandleOfObject(form);
    }
  }
  if (desc == nullptr) return false;

  // Arguments are checked against the declared count and types before any state changes.
  TScriptAdapter::CheckArguments(args, desc->ParamCount, desc->ParamTypes);
  // CurrentArgs and CurrentInstance are swapped in for the call and put back both on return and
  // when the body throws. A call nested inside an expression therefore leaves the outer call's
  // arguments and instance as they were.
  TScriptArgs* const saved_args = CurrentArgs;
  const std::uint64_t saved_instance = CurrentInstance;
  CurrentArgs = &args;
  CurrentInstance = instance;
  try {
    ExecuteFunction(*desc);
  } catch (...) {
    CurrentArgs = saved_args;
    CurrentInstance = saved_instance;
    throw;
  }
  CurrentArgs = saved_args;
  CurrentInstance = saved_instance;
  value = ResultValue;
  return true;
}

void TScriptUnit::ExecuteFunction(const TScriptFunctionDesc& desc) {
  SaveParserState();
  AssignmentAllowed = true;
  const std::string saved_unit = CurrentUnitName;
  // The body is read from the text of its unit: another unit's, or the compiled text when the
  // source was replaced since.
  std::string saved_source;
  // BodyStart is a position in the unit's compiled text, so the lexer must hold that text. A
  // switch is needed for another unit's body or when the current text was replaced. Example:
  // calling B.f while running A loads B's text, runs f, then gives A's text back.
  const bool switched = text_replaced_ || !SameIdentifier(desc.UnitName, CurrentUnitName);
  const bool saved_replaced = text_replaced_;
  // saved_source is filled only when switched, so it is moved back only then. RestoreParserState
  // runs after the text is back.
  const auto restore = [&] {
    if (switched) {
      CurrentUnitName = saved_unit;
      lexer_.SetSource(std::move(saved_source));
      text_replaced_ = saved_replaced;
    }
    RestoreParserState();
  };
  try {
    if (switched) {
      saved_source = GetSourceText();
      CurrentUnitName = desc.UnitName;
      std::string text;
      OwnAdapter->UnitSourceText(desc.UnitName, text);
      lexer_.SetSource(std::move(text));
      text_replaced_ = false;
    }
    GotoPosition(desc.BodyStart);
    FetchNextToken();
    InterpretFunctionBody(&desc);
  } catch (std::exception& e) {
    // The error is tagged with the unit whose text was running, before restore puts the caller's
    // unit name back.
    AttachError(e, CurrentUnitName);
    restore();
    throw;
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

Variant TScriptUnit::CallFunctionByName(std::string_view name, TScriptArgs* args,
                                        std::span<const Variant> params) {
  return CallUnitFunction(nullptr, {}, name, args, params);
}

Variant TScriptUnit::CallUnitFunction(ScriptObject* instance, std::string_view unit_name,
                                      std::string_view function_name, TScriptArgs* args,
                                      std::span<const Variant> params) {
  // By handle: compiling starts a new run, which frees the script forms of the last one.
  const std::uint64_t instance_handle = HandleOfObject(instance);
  if (!IsCompiled) CompileUnit();
  const std::uint64_t saved_instance = CurrentInstance;
  TScriptArgs* const saved_args = CurrentArgs;
  CurrentInstance = instance_handle;
  // With args null, the params were copied into the block CurrentArgs already pointed at, so that
  // block is emptied again. A block passed in by the caller is left as it is.
  const auto restore = [&] {
    if (args == nullptr) {
      // The values given stay in no block: a later run must not take them for its arguments.
      for (int i = 0; i < CurrentArgs->ArgCount && i < kScriptArgLimit; ++i)
        CurrentArgs->ArgValues[i].Clear();
      CurrentArgs->ArgCount = 0;
    }
    CurrentArgs = saved_args;
    CurrentInstance = saved_instance;
  };
  try {
    const TScriptFunctionDesc* desc = OwnAdapter->FindSourceFunction(unit_name, function_name, {});
    // An unknown name raises UndeclaredIdentifier with the name and no position.
    if (desc == nullptr) RaiseInterpreterError(errc::UndeclaredIdentifier, -1, std::string(function_name));
    if (args != nullptr) {
      CurrentArgs = args;
    } else {
      if (params.size() > static_cast<std::size_t>(kScriptArgLimit))
        RaiseInterpreterError(errc::TooManyParameters, -1);
      CurrentArgs->Clear();
      for (std::size_t i = 0; i < params.size(); ++i) CurrentArgs->ArgValues[i] = params[i];
      CurrentArgs->ArgCount = static_cast<std::int32_t>(params.size());
    }
    // Loop flags and an error recorded by an earlier call are cleared so they do not carry into
    // this one.
    BreakFlag = false;
    ContinueFlag = false;
    RecordedError.Clear();
    ExecuteFunction(*desc);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return ResultValue;
}

// The first token picks what runs. Begin or var runs a main block, and function or procedure only
// parses a declaration. Unit parses the unit and runs its main, and anything else is evaluated as
// one expression into ResultValue.
void TScriptUnit::RunSource() {
  InitRun();
  FetchNextToken();
  switch (CurrentKind) {
    case KwBegin:
    case KwVar:
      InterpretFunctionBody(nullptr);
      break;
    case KwFunction:
    case KwProcedure:
      ParseFunctionDeclaration();
      break;
    case KwUnit: {
      try {
        ParseUnitBody();
      } catch (std::exception& e) {
        AttachError(e, CurrentUnitName);
        throw;
      }
      IsCompiled = true;
      const TScriptFunctionDesc* main = OwnAdapter->FindSourceFunction(CurrentUnitName, kMainName, {});
      if (main == nullptr) RaiseInterpreterError(errc::MainUndefined, -1);
      // A main of this unit runs in the text the lexer already holds.
      if (SameIdentifier(main->UnitName, CurrentUnitName)) {
        GotoPosition(main->BodyStart);
        FetchNextToken();
        InterpretFunctionBody(main);
      } else {
        // A main found only in a used unit runs in that unit's text.
        ExecuteFunction(*main);
      }
      break;
    }
    default:
      EvaluateExpression(ResultValue);
      break;
  }
  // Each normal return marks the unit compiled, so CallUnitFunction does not compile it again.
  IsCompiled = true;
}

}  // namespace interpreter
