// The operator evaluator: priority climbing over the interpreter's fixed stack of values.

#include "interpreter/error_table.h"
#include "interpreter/script_expression.h"
#include "interpreter/token_classify.h"
#include "interpreter/values.h"
#include "platform/variant/errors.h"
#include "platform/variant/operations.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Marks the outermost climb, which no operator encloses; that climb does not fetch a token first,
// because the current token already begins the expression.
constexpr TokenKind kNoEnclosingOperator = static_cast<TokenKind>(-1);

bool IsOperandKind(TokenKind kind) {
  // Relies on the token kinds from Identifier through StringConst being numbered contiguously, so
  // the literal constants fall inside the range.
  return (kind >= Identifier && kind <= StringConst) || kind == KwFalse || kind == KwTrue;
}

// Kinds after which "+" and "-" are binary.
bool EndsOperand(TokenKind kind) {
  // "+" or "-" that follows an operand, ")" or "]" is binary; anywhere else it is unary. In "a -
  // -b" the second "-" follows OpMinus, so it negates b.
  return IsOperandKind(kind) || kind == RightParen || kind == RightBracket;
}

bool IsWordKind(const Variant& v) {
  const VarType t = v.Type();
  // Values of these kinds are compared by their payload word, not by variant comparison.
  return t == ObjectKindCode() || t == ClassKindCode() || t == SetKindCode() || t == PointerKindCode();
}

// Keeps only the low 32 bits of the payload, which is the width of a set mask.
std::uint32_t Payload32(const Variant& v) {
  return static_cast<std::uint32_t>(v.PayloadWord());
}

Variant ApplyBinary(TokenKind kind, const Variant& left, const Variant& right) {
  switch (kind) {
    case OpMul:
      return pv::Multiply(left, right);
    case OpDivide:
      return pv::Divide(left, right);
    case OpDiv:
      return pv::IntDivide(left, right);
    case OpMod:
      return pv::Modulus(left, right);
    case OpShl:
      return pv::ShiftLeft(left, right);
    case OpShr:
      return pv::ShiftRight(left, right);
    case OpAnd:
      return pv::And(left, right);
    case OpPlus:
      // On sets, "+" is union and "-" is difference. For example, [1,3] + [2] gives mask 10 | 4 =
      // 14, and [1,2,3] - [2] gives 14 & ~4 = 10.
      if (left.Type() == SetKindCode()) {
        Variant set;
        SetToValue(Payload32(left) | Payload32(right), set);
        return set;
      }
      return pv::Add(left, right);
    case OpMinus:
      if (left.Type() == SetKindCode()) {
        Variant set;
        SetToValue(Payload32(left) & ~Payload32(right), set);
        return set;
      }
      return pv::Subtract(left, right);
    case OpOr:
      return pv::Or(left, right);
    case OpXor:
      return pv::Xor(left, right);
    case OpEqual:
      if (IsWordKind(left)) return Variant::FromBoolean(Payload32(left) == Payload32(right));
      return pv::CompareValue(pv::ComparisonOperator::kEqual, left, right);
    case OpNotEqual:
      // Unlike equality, inequality also compares varUnknown values by their payload word.
      if (IsWordKind(left) || left.Type() == pv::varUnknown)
        return Variant::FromBoolean(Payload32(left) != Payload32(right));
      return pv::CompareValue(pv::ComparisonOperator::kNotEqual, left, right);
    case OpGreater:
      return pv::CompareValue(pv::ComparisonOperator::kGreater, left, right);
    case OpLess:
      return pv::CompareValue(pv::ComparisonOperator::kLess, left, right);
    case OpGreaterEqual:
      return pv::CompareValue(pv::ComparisonOperator::kGreaterEqual, left, right);
    case OpLessEqual:
      return pv::CompareValue(pv::ComparisonOperator::kLessEqual, left, right);
    default:
      RaiseInterpreterError(errc::InternalError, -1,
                            "no operation for operator token " + std::to_string(static_cast<int>(kind)));
  }
}

}  // namespace

void TScriptExpression::PushValue(const Variant& value) {
  // StackTop is the index of the top entry and is incremented before storing, so the last slot is
  // kValueStackSize - 1.
  if (StackTop >= kValueStackSize - 1) RaiseInterpreterError(errc::ExpressionTooComplex, -1);
  ValueStack[++StackTop] = value;
}

void TScriptExpression::PopValue(Variant& value) {
  // Only an operator that follows another one, or none, finds no operand before it.
  if (StackTop < 0)
    RaiseInterpreterError(errc::InternalError, -1, "an operator without an operand before it");
  // Entries above the top are never read again before a push overwrites them.
  value = std::move(ValueStack[StackTop--]);
}

void TScriptExpression::EvaluateExpression(Variant& value) {
  value = Variant::Null();
  // Nested evaluations, such as argument expressions, share this stack. Restoring the saved top on
  // every exit discards whatever this expression left on it, so an enclosing expression sees its
  // own entries again.
  const std::int16_t saved_top = StackTop;
  try {
    Variant scratch;
    ClimbOperators(kNoEnclosingOperator, scratch);
    PopValue(value);
  } catch (const pv::VariantError&) {
    StackTop = saved_top;
    value = Variant::Null();
    RaiseInterpreterError(errc::TypeMismatch, CurrentPosition());
  } catch (...) {
    StackTop = saved_top;
    value = Variant::Null();
    throw;
  }
  StackTop = saved_top;
}

void TScriptExpression::EvaluateTyped(VarType expected, Variant& value) {
  const std::int32_t start = TokenStartPosition();
  // With assignment turned off, an identifier followed by ":" is evaluated as a value instead of
  // being taken as an assignment target. The flag is set back on both the normal and the throwing
  // path.
  AssignmentAllowed = false;
  try {
    EvaluateExpression(value);
  } catch (...) {
    AssignmentAllowed = true;
    throw;
  }
  AssignmentAllowed = true;
  if (value.Type() == expected) return;
  // The error is chosen by the type that was expected; a type other than integer or boolean gets
  // the generic error.
  if (expected == pv::varInteger) RaiseInterpreterError(errc::IntegerRequired, start);
  if (expected == pv::varBoolean) RaiseInterpreterError(errc::BooleanRequired, start);
  RaiseInterpreterError(errc::UnknownError, start);
}

void TScriptExpression::ClimbOperators(TokenKind enclosing_kind, Variant& result) {
  NestingGuard guard(*this);
  const int enclosing_priority = OperatorPriority(enclosing_kind);
  result.Clear();
  // A nested climb starts on the token after the operator or parenthesis that opened it.
  if (enclosing_kind != kNoEnclosingOperator) FetchNextToken();
  // Remembered so that an expression that began with an identifier may end with an empty result.
  const TokenKind first_kind = CurrentKind;
  for (;;) {
    const TokenKind kind = CurrentKind;
    switch (kind) {
      case Identifier:
      case IntegerConst:
      case RealConst:
      case StringConst:
      case KwFalse:
      case KwTrue:
        if (kind == Identifier) {
          CurrentArgs->Clear();
          result.Clear();
          stopped_at_target_ = false;
          // EvaluateIdentifier pushes back the token that follows the identifier, so the fetch
          // below reads that token again.
          EvaluateIdentifier(nullptr, 0, result);
          // An assignment target is not evaluated: the expression yields its name.
          if (stopped_at_target_) result = Variant::FromString(TokenValueText());
        } else {
          result = TokenValue;
        }
        FetchNextToken();
        // Two operands in a row, such as "a b", have no operator between them.
        if (IsOperandKind(CurrentKind)) RaiseInterpreterError(errc::MissingOperator, CurrentPosition());
        // If the next operator binds more loosely than the one this climb works for, the operand
        // becomes the climb's result. Otherwise it is pushed so that the next operator can pop it
        // as its left side. For example, in "a * b + c" the climb for "*" returns b.
        if (OperatorPriority(CurrentKind) < enclosing_priority) return;
        PushValue(result);
        continue;

      case OpPlus:
      case OpMinus:
        if (!EndsOperand(PreviousKind)) {
          Variant operand;
          // The operand of unary "+" or "-" is climbed at the priority of "not".
          ClimbOperators(OpNot, operand);
          if (kind == OpPlus) {
            result = std::move(operand);
          } else {
            result = pv::Negate(operand);
          }
          PushValue(result);
          continue;
        }
        [[fallthrough]];
      case OpMul:
      case OpDivide:
      case OpDiv:
      case OpMod:
      case OpShl:
      case OpShr:
      case OpAnd:
      case OpOr:
      case OpXor:
      case OpEqual:
      case OpNotEqual:
      case OpGreater:
      case OpLess:
      case OpGreaterEqual:
      case OpLessEqual: {
        // When the enclosing operator binds at least as tightly, the climb ends and the left
        // operand is left to that operator. This makes operators of equal priority
        // left-associative: "a - b - c" is (a - b) - c.
        if (enclosing_priority >= OperatorPriority(kind)) return;
        Variant left;
        // The left operand is the value pushed just before this operator was reached.
        PopValue(left);
        Variant right;
        ClimbOperators(kind, right);
        result = ApplyBinary(kind, left, right);
        PushValue(result);
        continue;
      }

      case OpNot: {
        Variant operand;
        ClimbOperators(OpNot, operand);
        result = pv::Not(operand);
        PushValue(result);
        continue;
      }

      case LeftParen:
        // Everything up to the matching ")" is climbed as one nested expression.
        ClimbOperators(LeftParen, result);
        if (CurrentKind != RightParen) RaiseExpected("')'");
        FetchNextToken();
        PushValue(result);
        continue;

      case LeftBracket:
        FetchNextToken();
        EvaluateSetConstructor(result);
        if (CurrentKind != RightBracket) RaiseExpected("']'");
        FetchNextToken();
        PushValue(result);
        continue;

      default:
        // Any other token, such as ")", ",", ";" or the end, ends the expression. Ending is an
        // error only if nothing was read and the expression did not begin with an identifier.
        if (!result.IsEmpty() || first_kind == Identifier) return;
        RaiseExpectedWord(errc::WordExpression);
    }
  }
}

void TScriptExpression::EvaluateSetConstructor(Variant& value) {
  // "[]" leaves the loop at once, which gives the empty set with mask 0.
  std::uint32_t mask = 0;
  // Each element is an integer constant or an identifier whose value is an integer.
  while (CurrentKind == IntegerConst || CurrentKind == Identifier) {
    std::int32_t element;
    if (CurrentKind == IntegerConst) {
      element = TokenValue.RawInteger();
    } else {
      Variant v;
      CurrentArgs->Clear();
      EvaluateIdentifier(nullptr, 0, v);
      if (v.Type() != pv::varInteger) RaiseInterpreterError(errc::IntegerRequired, TokenStartPosition());
      element = v.RawInteger();
    }
    // Only the low five bits of an element choose its bit. For example, 33 sets bit 1 and -1 sets
    // bit 31.
    mask |= 1u << (static_cast<std::uint32_t>(element) & 31u);
    FetchNextToken();
    if (CurrentKind == Comma) {
      FetchNextToken();
    } else if (CurrentKind == RightBracket) {
      break;
    } else {
      // After an element, only "," or "]" may follow.
      RaiseExpected("']'");
    }
  }
  SetToValue(mask, value);
}

}  // namespace interpreter
