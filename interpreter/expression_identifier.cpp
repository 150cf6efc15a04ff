// Identifiers with their argument lists, indexes and "." member chains.

#include <vector>

#include "interpreter/error_table.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_expression.h"
#include "interpreter/values.h"
#include "platform/variant/variant_array.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Kinds whose "." reaches members.
bool HasMembers(VarType type) {
  return type == ObjectKindCode() || type == ClassKindCode() || type == RecordKindCode() ||
         type == pv::varDispatch || type == pv::varUnknown;
}

// What a member lookup receives as its target: a shared instance, a live object, a class.
void* PayloadPointer(const Variant& v) {
  if (pv::SharedPayload* shared = v.RawShared()) return shared;
  if (v.Type() == ObjectKindCode()) return LiveObjectOfValue(v);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v.PayloadWord()));
}

// "not" to "<=": the operators after which an identifier's value is used.
bool WantsValue(TokenKind kind) {
  return (kind >= OpNot && kind <= OpLessEqual) || kind == RightParen || kind == Comma || kind == Dot;
}

}  // namespace

void TScriptExpression::EvaluateIdentifier(void* target_object, VarType target_kind, Variant& value) {
  // Only the identifier a statement consists of (and the members of its chain) may be evaluated
  // without its value being used; inside an expression the value is always used.
  const bool statement = statement_identifier_;
  statement_identifier_ = false;
  NestingGuard guard(*this);
  // The value this identifier is a member of (when reached through "."), taken before the arguments
  // are read, since they may hold "." chains of their own.
  const Variant* owner = member_owner_;
  member_owner_ = nullptr;
  const std::string name = TokenValueText();
  FetchNextToken();
  TScriptArgs& args = *CurrentArgs;
  args.Bracketed = CurrentKind == LeftBracket;
  if (CurrentKind == LeftParen || CurrentKind == LeftBracket) {
    ReadArguments();
  } else {
    args.ArgCount = 0;
  }
  // The arguments may have freed the object whose member this is.
  if (target_kind == ObjectKindCode() && owner != nullptr) target_object = PayloadPointer(*owner);
  args.TargetObject = target_object;
  args.TargetKind = target_kind;

  if (CurrentKind == Colon && AssignmentAllowed) {
    // The target of an assignment: not evaluated here. An object target is found again by its
    // handle once the right side has been evaluated.
    if (target_kind == ObjectKindCode() && owner != nullptr) {
      args.TargetHolder = *owner;
    } else if (target_kind == pv::varDispatch) {
      args.TargetHolder =
          Variant::FromDispatch(pv::Ref<pv::SharedPayload>(static_cast<pv::SharedPayload*>(target_object)));
    } else if (target_kind == pv::varUnknown) {
      args.TargetHolder =
          Variant::FromUnknown(pv::Ref<pv::SharedPayload>(static_cast<pv::SharedPayload*>(target_object)));
    }
    // The statement assigns through the target pointer: keep what it points into alive.
    if (owner != nullptr) assignment_target_owner_ = *owner;
    PushBackToken();
    SetTokenValueName(name);
    stopped_at_target_ = true;
    return;
  }

  stopped_at_target_ = false;
  args.ValueWanted = !statement || WantsValue(CurrentKind) || args.AssignmentSource;
  args.IndexDone = false;
  ClearValue(value);
  if (!GetIdentifierValue(name, value, args))
    RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);

  if (IsRecordValue(value)) {
    if (!OwnAdapter->BindRecordType(value) &&
        (GlobalAdapterRef == OwnAdapter.get() || !GlobalAdapterRef->BindRecordType(value)))
      RaiseInterpreterError(errc::RecordNotDefined, -1, std::string(UnknownRecordTypeText));
  }
  if (args.HasVarParams) WriteBackVarArguments();
  if (args.Bracketed && !args.IndexDone) {
    const Variant source = value;
    if (!GetIndexedValue(source, value, args))
      RaiseInterpreterError(errc::ArrayTypeRequired, TokenStartPosition());
  }
  args.TargetObject = nullptr;
  args.TargetKind = 0;
  args.TargetHolder.Clear();
  args.ArgCount = 0;

  if (CurrentKind == Dot) {
    FetchNextToken();
    if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
    if (!HasMembers(value.Type()) || IsFreedObjectValue(value))
      RaiseInterpreterError(errc::RecordObjectOrClassRequired, TokenStartPosition());
    Variant member = Variant::Null();
    member_owner_ = &value;
    void* const member_target = PayloadPointer(value);
    statement_identifier_ = statement;
    EvaluateIdentifier(member_target, value.Type(), member);
    stopped_at_target_ = false;  // a member stopped, not this identifier
    value = std::move(member);
    FetchNextToken();
  }
  PushBackToken();
}

void TScriptExpression::ReadArguments() {
  TScriptArgs& target = *CurrentArgs;
  TScriptArgs* block = arg_blocks_.Acquire();
  block->Bracketed = target.Bracketed;
  CurrentArgs = block;
  const TokenKind closing = target.Bracketed ? RightBracket : RightParen;
  try {
    FetchNextToken();
    int i = 0;
    bool ended = false;
    for (;;) {
      if (i == 0 && CurrentKind == RightParen) {
        FetchNextToken();  // "()": no arguments
        ended = true;
        break;
      }
      if (i >= kScriptArgLimit) RaiseInterpreterError(errc::TooManyParameters, CurrentPosition());
      target.ArgNames[i] = CurrentKind == Identifier ? TokenText : std::string();
      block->Clear();
      if (CurrentKind == LeftBracket) {
        EvaluateOpenArray(target.ArgValues[i]);
      } else {
        EvaluateExpression(target.ArgValues[i]);
      }
      if (CurrentKind != Comma) break;
      ++i;
      FetchNextToken();
    }
    if (!ended) {
      if (CurrentKind != closing) RaiseExpected(closing == RightParen ? "')'" : "']'");
      FetchNextToken();
      target.ArgCount = i + 1;
    }
  } catch (...) {
    CurrentArgs = &target;
    arg_blocks_.Release(block);
    throw;
  }
  CurrentArgs = &target;
  arg_blocks_.Release(block);
}

void TScriptExpression::EvaluateOpenArray(Variant& value) {
  std::vector<Variant> elements;
  FetchNextToken();
  Variant element;
  EvaluateExpression(element);
  elements.push_back(std::move(element));
  while (CurrentKind == Comma) {
    if (elements.size() >= static_cast<std::size_t>(kScriptArgLimit))
      RaiseInterpreterError(errc::TooManyParameters, CurrentPosition());
    FetchNextToken();
    CurrentArgs->Clear();
    EvaluateExpression(element);
    elements.push_back(std::move(element));
  }
  if (CurrentKind != RightBracket) RaiseExpected("']'");
  value = pv::VarArrayOf(elements);
  FetchNextToken();
}

void TScriptExpression::WriteBackVarArguments() {
  TScriptArgs& args = *CurrentArgs;
  const int count = args.ArgCount;
  args.TargetObject = nullptr;
  args.TargetKind = 0;
  args.TargetHolder.Clear();
  args.ArgCount = 0;
  for (int i = 0; i < count && i < kScriptArgLimit; ++i) {
    if (!args.ArgNames[i].empty() && (args.ArgTypes[i] & kVarParamFlag) != 0) {
      const std::string name = args.ArgNames[i];
      const Variant v = args.ArgValues[i];
      SetIdentifierValue(name, v, args);
    }
  }
  args.HasVarParams = false;
}

}  // namespace interpreter
