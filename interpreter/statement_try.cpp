// try ... finally and try ... except with "on" handlers.

#include <memory>

#include "interpreter/error_table.h"
#include "interpreter/exception_object.h"
#include "interpreter/script_function.h"
#include "interpreter/script_var.h"
#include "interpreter/statement_kinds.h"
#include "interpreter/values.h"

namespace interpreter {

void TScriptFunction::ExecuteTry() {
  const std::int32_t try_start = CurrentPosition();
  FetchNextToken();
  for (;;) {
    const TokenKind kind = CurrentKind;
    if (StartsStatement(kind)) {
      std::exception_ptr error;
      try {
        ExecuteStatement();
      } catch (const std::exception&) {
        // A stop requested from outside is no error of the script's to handle.
        if (UserBreakRequested()) throw;
        error = std::current_exception();
      }
      if (error) {
        SkipTryPart(try_start);
        if (RunTryEnd(error)) std::rethrow_exception(error);
        return;
      }
      if (BreakFlag || ContinueFlag || ExitFlag) {
        SkipTryPart(try_start);
        RunTryEnd(nullptr);
        return;
      }
      // The token after the statement is examined again: no ";" is needed before finally or except.
    } else if (kind == Semicolon) {
      BeforeStatement();
      FetchNextToken();
    } else if (kind == KwFinally || kind == KwExcept) {
      RunTryEnd(nullptr);
      return;
    } else {
      RaiseExpected("'finally'");
    }
  }
}

void TScriptFunction::SkipTryPart(std::int32_t try_start) {
  // The try part is skipped from its start: the point where it stopped may lie anywhere inside a
  // statement, from where no statement boundary can be found reliably.
  GotoPosition(try_start);
  FetchNextToken();
  for (;;) {
    if (CurrentKind == EndOfSource) RaiseExpected("'end'");
    if (CurrentKind == KwFinally || CurrentKind == KwExcept) return;
    if (CurrentKind != Semicolon) {
      PassOverStatement();
      if (CurrentKind == KwFinally || CurrentKind == KwExcept) return;
    }
    FetchNextToken();
  }
}

bool TScriptFunction::RunTryEnd(const std::exception_ptr& error) {
  // A flag set in the try part must not cut the finally or except part short; it acts again after.
  const bool kept_exit = ExitFlag;
  const bool kept_break = BreakFlag;
  const bool kept_continue = ContinueFlag;
  ExitFlag = BreakFlag = ContinueFlag = false;
  const auto restore_flags = [&] {
    ExitFlag = ExitFlag || kept_exit;
    BreakFlag = BreakFlag || kept_break;
    ContinueFlag = ContinueFlag || kept_continue;
  };
  bool reraise = false;
  try {
    if (CurrentKind == KwFinally) {
      ExecuteCompound();
      reraise = error != nullptr;
    } else if (error == nullptr) {
      PassBlock();
    } else {
      try {
        reraise = !RunExceptPart(error);
      } catch (const EScriptError& e) {
        // "raise;" (or anything raising error 4) re-raises the exception being handled. Any other
        // error of the except part passes on.
        if (e.Code != errc::ReRaiseOutsideHandler) throw;
        reraise = true;
      }
    }
  } catch (...) {
    restore_flags();
    throw;
  }
  restore_flags();
  return reraise;
}

bool TScriptFunction::RunExceptPart(const std::exception_ptr& error) {
  FetchNextToken();
  if (CurrentKind != KwOn) {
    PushBackToken();
    ExecuteCompound();
    return true;
  }
  if (MatchOnHandler(error)) return true;
  for (;;) {
    // Past the ";" that ends the handler just skipped; a handler may also stand directly before the
    // next "on", the "else" or the "end".
    if (CurrentKind == Semicolon) FetchNextToken();
    if (CurrentKind == KwOn) {
      if (MatchOnHandler(error)) return true;
    } else if (CurrentKind == KwEnd) {
      return false;
    } else if (CurrentKind == KwElse) {
      FetchNextToken();
      ExecuteStatement();
      if (BreakFlag || ContinueFlag || ExitFlag) return true;
      while (CurrentKind == Semicolon) FetchNextToken();
      if (CurrentKind != KwEnd) RaiseExpected("'end'");
      FetchNextToken();
      return true;
    } else {
      RaiseExpected("'end'");
    }
  }
}

bool TScriptFunction::MatchOnHandler(const std::exception_ptr& error) {
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
  std::string variable_name;
  std::string class_name = TokenValueText();
  FetchNextToken();
  if (CurrentKind == Colon) {
    FetchNextToken();
    if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
    variable_name = std::move(class_name);
    class_name = TokenValueText();
    FetchNextToken();
  }
  CurrentArgs->Clear();
  Variant class_value;
  if (!GetIdentifierValue(class_name, class_value, *CurrentArgs))
    RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), class_name);
  if (class_value.Type() != ClassKindCode())
    RaiseInterpreterError(errc::ClassTypeRequired, TokenStartPosition());
  if (CurrentKind != KwDo) RaiseExpected("'do'");
  const bool matches =
      InheritsFrom(ClassOfException(error), static_cast<const ScriptClassInfo*>(ClassOfValue(class_value)));
  FetchNextToken();
  if (!matches) {
    PassOverStatement();
    return false;
  }

  // The handler's variable refers to the exception. A handler without a variable name, or one that
  // runs where no function scope is open, declares none.
  TScriptVarList* locals = LocalsOf();
  const bool declares = !variable_name.empty() && locals != nullptr;
  if (declares) {
    // The object stays until the next run: a copy of the variable's value may outlive the handler.
    exception_objects_.push_back(std::make_unique<ScriptExceptionObject>(error));
    Variant object;
    ObjectToValue(exception_objects_.back().get(), object);
    locals->DeclareVariable({}, variable_name, class_name, ObjectKindCode(), std::move(object),
                            MakeSimpleDataType(ObjectKindCode()));
  }
  try {
    ExecuteStatement();
  } catch (...) {
    if (declares) RemoveVariable(LocalsOf(), {}, variable_name);
    throw;
  }
  if (declares) RemoveVariable(LocalsOf(), {}, variable_name);
  if (BreakFlag || ContinueFlag || ExitFlag) return true;
  // The handler that ran may stand directly before the except part's "end".
  if (CurrentKind == KwEnd) {
    FetchNextToken();
  } else {
    PassBlock();
  }
  return true;
}

}  // namespace interpreter
