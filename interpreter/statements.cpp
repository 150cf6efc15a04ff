// Statements: dispatch, blocks, calls and assignments, if and raise.

#include "interpreter/error_table.h"
#include "interpreter/exception_object.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_function.h"
#include "interpreter/statement_kinds.h"
#include "interpreter/values.h"

namespace interpreter {

namespace pv = platform::variant;

void TScriptFunction::RaiseUserBreak(std::int32_t position) {
  RaiseInterpreterError(errc::UserBreak, position < 0 ? TokenStartPosition() : position);
}

void TScriptFunction::ExecuteStatement() {
  NestingGuard guard(*this);
  CheckUserBreak();
  BeforeStatement();
  switch (CurrentKind) {
    case Identifier:
      ExecuteIdentifierStatement();
      switch (CurrentKind) {
        case Semicolon:
        case KwEnd:
        case KwElse:
        case KwUntil:
        case KwFinally:
        case KwExcept:
          break;
        default:
          RaiseExpected("';'");
      }
      break;
    case Semicolon:
    case KwEnd:
    case KwElse:
      break;
    case KwBegin:
      ExecuteCompound();
      break;
    case KwIf:
      ExecuteIf();
      break;
    case KwWhile:
      ExecuteWhile();
      break;
    case KwRepeat:
      ExecuteRepeat();
      break;
    case KwFor:
      ExecuteFor();
      break;
    case KwCase:
      ExecuteCase();
      break;
    case KwTry:
      ExecuteTry();
      break;
    case KwRaise:
      ExecuteRaise();
      break;
    case KwBreak:
      BreakFlag = true;
      break;
    case KwContinue:
      ContinueFlag = true;
      break;
    case KwExit:
      ExitFlag = true;
      break;
    default:
      RaiseExpected("';'");
  }
}

void TScriptFunction::ExecuteCompound() {
  FetchNextToken();
  for (;;) {
    const TokenKind kind = CurrentKind;
    if (StartsStatement(kind)) {
      ExecuteStatement();
    } else if (kind == Semicolon) {
      BeforeStatement();
      FetchNextToken();
    } else if (kind == KwEnd) {
      FetchNextToken();
      return;
    } else if (kind == KwElse || kind == KwDo) {
      RaiseExpectedWord(errc::WordStatement);
    } else {
      RaiseExpected("'end'");
    }
    if (BreakFlag || ContinueFlag || ExitFlag) return;
  }
}

void TScriptFunction::ExecuteIdentifierStatement() {
  std::string name = TokenValueText();
  CurrentArgs->Clear();
  FetchNextToken();
  // The value left of the target's last ".", kept alive until the assignment is done.
  Variant target_owner;
  if (CurrentKind != Colon) {
    PushBackToken();
    CurrentArgs->AssignmentSource = false;
    statement_identifier_ = true;
    EvaluateIdentifier(nullptr, 0, ResultValue);
    target_owner = std::move(assignment_target_owner_);
    name = TokenValueText();
    FetchNextToken();
  }
  if (CurrentKind != Colon) return;
  FetchNextToken();
  if (CurrentKind != OpEqual) RaiseExpected("'='");
  FetchNextToken();
  AssignToIdentifier(name);
}

void TScriptFunction::AssignToIdentifier(const std::string& name) {
  if (CurrentArgs->TargetObject != nullptr && CurrentArgs->TargetKind == ObjectKindCode() &&
      AssignEventProperty(name))
    return;

  ResultValue.Clear();
  TScriptArgs* target = CurrentArgs;
  TScriptArgs* source = arg_blocks_.Acquire();
  source->AssignmentSource = true;
  CurrentArgs = source;
  try {
    Variant value;
    EvaluateExpression(value);
    ResultValue = std::move(value);
  } catch (...) {
    CurrentArgs = target;
    arg_blocks_.Release(source);
    throw;
  }
  CurrentArgs = target;
  arg_blocks_.Release(source);
  // The right side may have freed the object whose member is assigned.
  if (target->TargetKind == ObjectKindCode() && target->TargetHolder.Type() == ObjectKindCode()) {
    target->TargetObject = ObjectOfValue(target->TargetHolder);
    if (target->TargetObject == nullptr)
      RaiseInterpreterError(errc::RecordObjectOrClassRequired, TokenStartPosition());
  }

  if (!target->Bracketed) {
    if (!SetIdentifierValue(name, ResultValue, *target))
      RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
    return;
  }

  // An indexed target: change the element or character in the value, then store a string or a
  // variant array back (an array value shares its instance with the variable).
  TScriptArgs* owner = arg_blocks_.Acquire();
  owner->TargetObject = target->TargetObject;
  owner->TargetKind = target->TargetKind;
  try {
    Variant indexed;
    if (GetIdentifierValue(name, indexed, *owner)) {
      if (!SetIndexedValue(indexed, ResultValue, *target))
        RaiseInterpreterError(errc::ArrayTypeRequired, TokenStartPosition());
      if (indexed.IsString() || indexed.IsArray()) {
        if (!SetIdentifierValue(name, indexed, *owner))
          RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
      }
    } else if (!SetIdentifierValue(name, ResultValue, *target)) {
      RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
    }
  } catch (...) {
    arg_blocks_.Release(owner);
    throw;
  }
  arg_blocks_.Release(owner);
}

bool TScriptFunction::AssignEventProperty(const std::string& name) {
  // Only the assignment of one bare function name, or nil, to a member of an object qualifies.
  const std::string handler = TokenText;
  const bool is_nil = SameIdentifier(handler, "nil");
  if (!is_nil &&
      (CurrentKind != Identifier || OwnAdapter->FindSourceFunction(CurrentUnitName, handler, {}) == nullptr))
    return false;
  SaveParserState();
  try {
    FetchNextToken();
    const TokenKind next = CurrentKind;
    const bool goes_on = (next >= Identifier && next <= Colon) || (next >= LeftBracket && next <= 59);
    auto* object = static_cast<ScriptObject*>(CurrentArgs->TargetObject);
    if (goes_on || !OwnAdapter->IsEventProperty(object, name)) {
      RestoreParserState();
      return false;
    }
    if (!SetIdentifierValue(name, Variant::FromString(handler), *CurrentArgs))
      RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
  } catch (...) {
    RestoreParserState();
    throw;
  }
  DropParserState();
  return true;
}

void TScriptFunction::ExecuteIf() {
  FetchNextToken();
  Variant condition;
  EvaluateTyped(pv::varBoolean, condition);
  if (CurrentKind != KwThen) RaiseExpected("'then'");
  FetchNextToken();
  if (condition.RawBoolean()) {
    ExecuteStatement();
    if (CurrentKind == KwElse) {
      FetchNextToken();
      PassOverStatement();
    }
  } else {
    PassOverStatement();
    if (CurrentKind == KwElse) {
      FetchNextToken();
      ExecuteStatement();
    }
  }
}

void TScriptFunction::ExecuteRaise() {
  FetchNextToken();
  switch (CurrentKind) {
    case EndOfSource:
    case Semicolon:
    case KwBegin:
    case KwEnd:
    case KwElse:
    case KwFinally:
    case KwExcept:
      RaiseInterpreterError(errc::ReRaiseOutsideHandler, TokenStartPosition());
    case Identifier: {
      Variant value;
      CurrentArgs->Clear();
      EvaluateIdentifier(nullptr, 0, value);
      // Only an exception object can be raised; any other object (a unit reached by its name, a
      // host object) stays with its owner.
      if (value.Type() == ObjectKindCode()) {
        if (auto* exception = dynamic_cast<ScriptExceptionObject*>(ObjectOfValue(value)))
          std::rethrow_exception(exception->Error());
      }
      RaiseInterpreterError(errc::ClassTypeRequired, TokenStartPosition());
    }
    default:
      RaiseInterpreterError(errc::ClassTypeRequired, TokenStartPosition());
  }
}

}  // namespace interpreter
