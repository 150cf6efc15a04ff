#pragma once
// TScriptExpression: the root of the interpreter's class chain. It holds one source text with its
// lexer, reads tokens with a one-token push-back, evaluates expressions with a priority-climbing
// operator evaluator over a fixed stack of values, and evaluates identifiers with their argument
// lists, indexes and "." member chains through a resolution chain that descendants extend.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/arg_block_pool.h"
#include "interpreter/lazy_array.h"
#include "interpreter/nesting_limit.h"
#include "interpreter/script_args.h"
#include "interpreter/script_error.h"
#include "interpreter/script_limits.h"
#include "interpreter/script_parser.h"
#include "interpreter/token_kind.h"
#include "platform/variant/variant.h"

namespace interpreter {

using platform::variant::Variant;
using platform::variant::VarType;

class ScriptObject;
class TScriptAdapter;
class TScriptExpression;

// Last resort when nothing else resolves an identifier; a handler that supplies the value (or stores
// it) sets `done`.
using TScriptGetValue = std::function<void(TScriptExpression& sender, const std::string& identifier,
                                           Variant& value, TScriptArgs& args, bool& done)>;
using TScriptSetValue = std::function<void(TScriptExpression& sender, const std::string& identifier,
                                           const Variant& value, TScriptArgs& args, bool& done)>;

// How deep expressions, statements and calls may nest in one interpreter before the run ends with
// an interpreter error instead of exhausting the native stack.
inline constexpr int kMaxNestingDepth = 2000;

class TScriptExpression {
 public:
  TScriptExpression();
  virtual ~TScriptExpression();
  TScriptExpression(const TScriptExpression&) = delete;
  TScriptExpression& operator=(const TScriptExpression&) = delete;

  // The lexer takes the text and goes to its start; token state, IsCompiled and ResultValue stay.
  void SetSourceText(std::string text);
  const std::string& GetSourceText() const { return lexer_.Source(); }

  // Runs the whole text as one expression into ResultValue.
  virtual void RunSource();
  // Prepares a run: empty result and stack, lexer at the start, own argument block current, the
  // registry's run-time registrations dropped.
  virtual void InitRun();

  // Calls a compiled function by name (the unit layer implements these).
  virtual Variant CallFunctionByName(std::string_view name, TScriptArgs* args = nullptr,
                                     std::span<const Variant> params = {}) = 0;
  virtual Variant CallUnitFunction(ScriptObject* instance, std::string_view unit_name,
                                   std::string_view function_name, TScriptArgs* args,
                                   std::span<const Variant> params) = 0;

  // The resolution hooks: own registry, the global registry, then OnGetValue / OnSetValue.
  virtual bool GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args);
  virtual bool SetIdentifierValue(const std::string& identifier, const Variant& value, TScriptArgs& args);
  // Indexed access to strings, array values, variant arrays and objects.
  virtual bool GetIndexedValue(const Variant& source, Variant& value, TScriptArgs& args);
  virtual bool SetIndexedValue(Variant& target, const Variant& value, TScriptArgs& args);

  // Evaluates the expression that starts at the current token; afterwards the first token behind it
  // is current.
  void EvaluateExpression(Variant& value);
  // The same; the value must be exactly varInteger (error 108) or varBoolean (error 105).
  void EvaluateTyped(VarType expected, Variant& value);
  // Evaluates the identifier that is the current token, with its arguments, index and "." chain.
  void EvaluateIdentifier(void* target_object, VarType target_kind, Variant& value);

  void FetchNextToken();
  void PushBackToken();
  void GotoPosition(std::int32_t offset);
  // Offset just behind the current token.
  std::int32_t CurrentPosition() const { return lexer_.GetPosition(); }
  std::int32_t TokenStartPosition() const;
  // Error 103: `expected` expected but the current token (or "End of File") found.
  [[noreturn]] void RaiseExpected(std::string_view expected);
  [[noreturn]] void RaiseExpectedWord(std::int32_t word_code);

  TScriptAdapter& OwnAdapterRef() { return *OwnAdapter; }

  // Value of the last run or of the last function called by name.
  Variant ResultValue;
  // The current text has been compiled (the unit layer sets it; SetSourceText leaves it alone).
  bool IsCompiled = false;
  // Since InitRun, the interpreter reached something beyond its own text whose answer may change
  // from one run to the next: what a host registered or answers (OnGetValue, OnSetValue), a
  // library, an automation object, a host object, a used unit's text, a script form.
  bool OutsideReached = false;
  TScriptGetValue OnGetValue;
  TScriptSetValue OnSetValue;
  // Copy of the last error located on this interpreter.
  EScriptError RecordedError{-1, -1};

 protected:
  virtual std::unique_ptr<TScriptAdapter> CreateOwnAdapter();
  virtual void SourceTextChanged() {}

  // Where an error passing a guard stands: the current offset and the current text.
  ErrorSite Site() const { return ErrorSite{CurrentPosition(), lexer_.Source()}; }
  // Locates an error that passes a guarded region and notes it in RecordedError.
  void AttachError(std::exception& error, std::string_view unit_name);

  void PushValue(const Variant& value);
  void PopValue(Variant& value);
  // The current token's value as text (the name of an identifier).
  std::string TokenValueText() const;
  // The current token's value, made from the name when it is one.
  const Variant& CurrentTokenValue();
  void SetTokenValueName(std::string name) {
    token_name_ = std::move(name);
    token_value_is_name_ = true;
  }

  // Counts one level of native recursion for the life of the object.
  class NestingGuard {
   public:
    explicit NestingGuard(TScriptExpression& owner);
    ~NestingGuard() { --owner_.nesting_depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

   private:
    TScriptExpression& owner_;
  };

  // Token state. The value of an identifier (its name) is kept as text and made a value only when
  // it is used as one; skipping code then makes no values.
  Variant TokenValue;
  std::string token_name_;
  bool token_value_is_name_ = false;
  bool PushedBack = false;
  TokenKind CurrentKind = EndOfSource;
  std::string TokenText;
  TokenKind PreviousKind = EndOfSource;
  bool AssignmentAllowed = true;

  TScriptArgs OwnArgs;
  // Fresh argument blocks for argument lists, right sides and function bodies.
  ArgBlockPool arg_blocks_;
  TScriptArgs* CurrentArgs = &OwnArgs;
  std::unique_ptr<TScriptAdapter> OwnAdapter;
  TScriptAdapter* GlobalAdapterRef = nullptr;

  TScriptParser lexer_;
  // The next EvaluateIdentifier evaluates an identifier that is a statement of its own, whose value
  // is used only when an operator, ")", "," or "." follows it.
  bool statement_identifier_ = false;
  // The value whose member was the target of the last assignment met by EvaluateIdentifier; the
  // assignment statement takes it over so the target stays alive until the value is stored.
  Variant assignment_target_owner_;

 private:
  friend class NestingGuard;

  void ReadToken();
  void ClimbOperators(TokenKind enclosing_kind, Variant& result);
  void EvaluateSetConstructor(Variant& value);
  void ReadArguments();
  void EvaluateOpenArray(Variant& value);
  void WriteBackVarArguments();

  const Variant* member_owner_ = nullptr;
  // The last EvaluateIdentifier stopped at the target of an assignment instead of evaluating.
  bool stopped_at_target_ = false;
  LazyArray<Variant, kValueStackSize> ValueStack;
  std::int16_t StackTop = -1;
  int nesting_depth_ = 0;
};

}  // namespace interpreter
