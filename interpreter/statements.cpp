// Statements: dispatch, blocks, calls and assignments, if and raise.

#include <algorithm>

#include "interpreter/error_table.h"
#include "interpreter/exception_object.h"
#include "interpreter/form_events.h"
#include "interpreter/object_handles.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_function.h"
#include "interpreter/statement_kinds.h"
#include "interpreter/values.h"

namespace interpreter {

namespace pv = platform::variant;

// A negative position means the caller has none, so the error is placed at the start of the
// current token instead.
void TScriptFunction::RaiseUserBreak(std::int32_t position) {
  RaiseInterpreterError(errc::UserBreak, position < 0 ? TokenStartPosition() : position);
}

// Runs one statement that begins at the current token. The nesting guard lasts for the whole call,
// and the user-break check runs before anything else. Break, continue and exit only set their flag
// and do not fetch another token, so the keyword stays current. The compound block checks the
// flags after each statement and returns early.
void TScriptFunction::ExecuteStatement() {
  NestingGuard guard(*this);
  CheckUserBreak();
  BeforeStatement();
  switch (CurrentKind) {
    case Identifier:
      ExecuteIdentifierStatement();
      // After an identifier statement, only a token that can end a statement may follow. Anything
      // else is reported as a missing ';', for example the second name in `a b;`.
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
    // An empty statement runs nothing, and its terminator is left current for the caller to
    // consume.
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

// Entered with 'begin' current. Runs statements until the matching 'end' and consumes that 'end'.
// It returns early, before 'end' is reached, as soon as the break, continue or exit flag is set.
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
    // The flags are checked after every step. So a 'break' inside a nested block also ends this
    // block, without running the statements that follow it.
    if (BreakFlag || ContinueFlag || ExitFlag) return;
  }
}

// Handles both calls and assignments that start with an identifier. Unless ':' follows at once (a
// plain 'x :='), the token is pushed back and the whole designator is evaluated as a statement.
// That evaluation either runs the call or leaves the assignment target in CurrentArgs. The last
// token it read then names the member to assign.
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
  // With no ':' after the designator, the statement was a call, and the evaluation has already run
  // it.
  if (CurrentKind != Colon) return;
  FetchNextToken();
  if (CurrentKind != OpEqual) RaiseExpected("'='");
  FetchNextToken();
  AssignToIdentifier(name);
}

// Evaluates the right side into ResultValue using a separate argument block, so the target
// described by CurrentArgs is not overwritten, and then stores the value. The source block is
// released and CurrentArgs restored on both the normal path and the throwing path.
void TScriptFunction::AssignToIdentifier(const std::string& name) {
  // A member of a script object may be an event property that takes a function name. That case is
  // handled entirely by AssignEventProperty, and the ordinary evaluation never runs.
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

  // Without brackets the value is written straight to the name. A false result from the setter
  // means no identifier of that name exists.
  if (!target->Bracketed) {
    if (!SetIdentifierValue(name, ResultValue, *target))
      RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
    return;
  }

  // An indexed target: change the element or character in the value, then store a string or a
  // variant array back (an array value shares its instance with the variable).
  TScriptArgs* owner = arg_blocks_.Acquire();
  // The owner block copies only the object and its kind, not the brackets. Reading through it
  // therefore yields the whole variable, for example the string 'abc' for 's[2] := ...' rather
  // than one character.
  owner->TargetObject = target->TargetObject;
  owner->TargetKind = target->TargetKind;
  try {
    Variant indexed;
    if (GetIdentifierValue(name, indexed, *owner)) {
      if (!SetIndexedValue(indexed, ResultValue, *target))
        RaiseInterpreterError(errc::ArrayTypeRequired, TokenStartPosition());
      // For s = 'abc' and s[2] := 'x', the changed copy 'axc' is stored back to s. Values of other
      // kinds are not written back.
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

// Returns true only when it has handled the assignment itself. When it returns false, the parser
// is back where it started, so the ordinary expression path can read the right side again.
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
    // A following token in these kind ranges means the right side continues past the name, so it
    // is not a bare handler name.
    const bool goes_on = (next >= Identifier && next <= Colon) || (next >= LeftBracket && next <= 59);
    auto* object = static_cast<ScriptObject*>(CurrentArgs->TargetObject);
    // A published property is looked up only when the name stands alone. The method-kind case also
    // needs both a getter and a setter.
    const PublishedProperty* property = goes_on ? nullptr : FindPublishedProperty(object->ClassInfo(), name);
    if (property != nullptr && property->Kind == PropertyKind::Method && property->Get != nullptr &&
        property->Set != nullptr) {
      AssignPublishedEvent(*object, *property, is_nil ? std::string_view() : std::string_view(handler));
    } else if (goes_on || !OwnAdapter->IsEventProperty(object, name)) {
      RestoreParserState();
      return false;
    } else if (!SetIdentifierValue(name, Variant::FromString(handler), *CurrentArgs)) {
      RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
    }
  } catch (...) {
    RestoreParserState();
    throw;
  }
  DropParserState();
  return true;
}

// Replaces the handler of a published method property. It finds the old handler in
// event_components_, builds a new one unless nil is assigned, stores the new one in the property,
// then drops the old entry and records the new one. With an empty function_name, only the handler
// the property currently holds is matched.
void TScriptFunction::AssignPublishedEvent(ScriptObject& object, const PublishedProperty& property,
                                           std::string_view function_name) {
  const TMethodRef current = property.Get(object, property).Method;
  // The handler made for this property before goes: the one the property holds, or the one made for
  // this object, unit and property.
  const auto previous = std::find_if(event_components_.begin(), event_components_.end(), [&](const auto& h) {
    if (h.get() == current.Data) return true;
    const auto* made = dynamic_cast<const TScriptEventHandler*>(h.get());
    return function_name.empty() ? false
                                 : made != nullptr && ObjectOfHandle(made->Object) == &object &&
                                       SameIdentifier(made->UnitName, CurrentUnitName) &&
                                       SameIdentifier(made->PropertyName, property.Name);
  });
  PropertyValue value;
  if (!function_name.empty())
    value.Method =
        FindEventHandler(CurrentUnitName, function_name, property.TypeName, &object, property.Name);
  // The property lets go of the old handler before it is freed.
  property.Set(object, property, value);
  if (previous != event_components_.end()) event_components_.erase(previous);
  // Recording the new handler lets a later assignment to the same property find it and remove it.
  if (value.Method.Data != nullptr) event_components_.emplace_back(value.Method.Data);
}

// Asks this function's adapter first and the global adapter second, skipping the second when it is
// the same adapter. If neither yields code, EventNotRegistered is raised with the event type name.
TMethodRef TScriptFunction::FindEventHandler(std::string_view unit_name, std::string_view function_name,
                                             std::string_view event_type_name, ScriptObject* instance,
                                             std::string_view property_name) {
  OutsideReached = true;
  TMethodRef method =
      OwnAdapter->NewEventHandler(unit_name, function_name, event_type_name, this, instance, property_name);
  if (method.Code == nullptr && GlobalAdapterRef != OwnAdapter.get())
    method = GlobalAdapterRef->NewEventHandler(unit_name, function_name, event_type_name, this, instance,
                                               property_name);
  if (method.Code == nullptr)
    RaiseInterpreterError(errc::EventNotRegistered, -1, std::string(event_type_name));
  return method;
}

// The condition is evaluated as a boolean. The branch not taken is passed over without running, so
// the position ends after the whole if statement either way.
void TScriptFunction::ExecuteIf() {
  FetchNextToken();
  Variant condition;
  EvaluateTyped(pv::varBoolean, condition);
  if (CurrentKind != KwThen) RaiseExpected("'then'");
  FetchNextToken();
  if (condition.RawBoolean()) {
    ExecuteStatement();
    // An 'else' after the executed branch belongs to this if, so its statement is passed over.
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

// A bare 'raise' is reported as a re-raise outside a handler. A raise of an identifier rethrows
// the stored error of a script exception object, through std::rethrow_exception. Any other value
// gives ClassTypeRequired.
void TScriptFunction::ExecuteRaise() {
  FetchNextToken();
  switch (CurrentKind) {
    // These tokens can end or follow a statement, so no exception value follows 'raise'.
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
