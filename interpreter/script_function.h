#pragma once
// TScriptFunction: function bodies with their local scopes, parameters and Result, var and const
// sections, declared types, every statement form and the token-wise skipping of code that is not
// run. Statements are interpreted straight from the tokens of the source text: loops go back to a
// remembered position and read their text again.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/data_type.h"
#include "interpreter/script_expression.h"
#include "interpreter/script_object.h"
#include "interpreter/user_break.h"

namespace interpreter {

class ScriptExceptionObject;
class TScriptFunctionDesc;
class TScriptVarList;

// One saved state of the token reader.
struct TParserState {
  std::int32_t Position = 0;
  Variant TokenValue;
  std::string TokenName;  // the value when it is an identifier's name
  bool TokenValueIsName = false;
  TokenKind Kind = EndOfSource;
  TokenKind PreviousKind = EndOfSource;
  bool PushedBack = false;
  bool AssignmentAllowed = true;
};

// Receives each name that a var or const section declares.
using TDeclareCallback = void (*)(void* target, const std::string& unit_name, const std::string& identifier,
                                  const std::string& type_name, VarType code, const Variant& value,
                                  const ScriptDataTypeRef& data_type);

class TScriptFunction : public TScriptExpression {
 public:
  TScriptFunction();
  ~TScriptFunction() override;

  void InitRun() override;
  void RunSource() override;
  bool GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) override;
  bool SetIdentifierValue(const std::string& identifier, const Variant& value, TScriptArgs& args) override;
  // Called before every statement and at every ";" of a block.
  virtual void BeforeStatement() {}
  // Raises error 3 "User break" when a stop was requested from outside (user_break.h), at the
  // current token or at the position given.
  void CheckUserBreak(std::int32_t position = -1) {
    if (UserBreakRequested()) [[unlikely]]
      RaiseUserBreak(position);
  }

  void SaveParserState();
  void RestoreParserState();
  void DropParserState();

  // Runs a function body (desc) or an unnamed block (nullptr), starting on its first token.
  void InterpretFunctionBody(const TScriptFunctionDesc* desc);
  void ExecuteStatement();
  void ExecuteCompound();
  void DeclareVarSection(TDeclareCallback callback, void* target);
  void DeclareConstSection(TDeclareCallback callback, void* target);
  void ParseDeclaredType(ScriptDataTypeRef& data_type);
  // Reads one array bound: an integer literal with an optional "-".
  std::int32_t ReadArrayBound();

  void PassOverStatement();
  void PassBlock();
  void PassRepeatBody();
  void PassExpression();
  void PassUntilKind(TokenKind kind);

  // The variable list of the innermost open scope, or nullptr.
  TScriptVarList* LocalsOf();

  // Name of the unit whose text is being read.
  std::string CurrentUnitName;
  // The handle (object_handles.h) of the script form whose method runs; 0 otherwise. A handle, as
  // the method may free its form.
  std::uint64_t CurrentInstance = 0;

  // A handler for a script function bound to an event of an object: from the own registry's event
  // types, else the global registry's; error 57 when neither knows the event type.
  TMethodRef FindEventHandler(std::string_view unit_name, std::string_view function_name,
                              std::string_view event_type_name, ScriptObject* instance,
                              std::string_view property_name);

 protected:
  struct Scope;

  bool BreakFlag = false;
  bool ContinueFlag = false;
  bool ExitFlag = false;

 private:
  [[noreturn]] void RaiseUserBreak(std::int32_t position);
  void OpenFunctionScope(const TScriptFunctionDesc* desc);
  // Closing a scope: on normal completion var parameters are written back and Result becomes the
  // result value (FinishScope); on every way out the scope is removed (RemoveScope).
  void FinishScope();
  void RemoveScope();
  void CheckParameterTypes();
  void ExecuteIdentifierStatement();
  void AssignToIdentifier(const std::string& name);
  bool AssignEventProperty(const std::string& name);
  // Binds a published event property to the script function of that name (none: empties it).
  void AssignPublishedEvent(ScriptObject& object, const PublishedProperty& property,
                            std::string_view function_name);
  void ExecuteIf();
  void ExecuteWhile();
  void ExecuteRepeat();
  // Evaluates the condition after "until"; true when the body runs again (from body_start).
  bool TestRepeatCondition(std::int32_t body_start);
  void ExecuteFor();
  void ExecuteCase();
  void ExecuteTry();
  // Skips the try part from its start up to its finally or except.
  void SkipTryPart(std::int32_t try_start);
  // Runs the finally or except part; true when the exception must be raised again.
  bool RunTryEnd(const std::exception_ptr& error);
  // True when the except part handled the exception.
  bool RunExceptPart(const std::exception_ptr& error);
  // Reads one "on" handler; runs it and skips the rest of the except part when it matches.
  bool MatchOnHandler(const std::exception_ptr& error);
  void ExecuteRaise();

  // Open scopes, innermost last; closed scopes are kept for reuse up to scope_depth_.
  std::vector<std::unique_ptr<Scope>> scopes_;
  int scope_depth_ = 0;
  Scope* CurrentScope = nullptr;
  std::vector<std::string> DeclNames;
  LazyArray<TParserState, kMaxSavedStates> ParserStateStack;
  std::int16_t state_top_ = -1;
  // The exception objects that "on" handlers gave their variables, kept until the next run.
  std::vector<std::unique_ptr<ScriptExceptionObject>> exception_objects_;
  // The instances behind the event handlers that assignments bound, kept until the interpreter ends.
  std::vector<std::unique_ptr<ScriptObject>> event_components_;
};

}  // namespace interpreter
