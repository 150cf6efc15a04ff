/*
 * Implements the binary and unary operators on Variant values. The public entry points reach
 * General, which sorts both operands into value groups, turns Null into a Null result and Empty
 * into 0 (or into the empty text in a text "+"), finds the group where they meet, and passes on to
 * Additive for "+", "-" and "*", RealDivide for "/", or Whole for div, mod, shifts and bitwise
 * operators. GeneralArithmetic adds a direct double path for Double and Integer pairs before
 * falling back to General. Overflow, division by zero and kinds with no arithmetic are reported by
 * throwing.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/operations.h"
#include "platform/variant/value_groups.h"
#include "platform/variant/wide_math.h"

namespace platform::variant {

namespace {

using detail::ExactInteger;
using detail::Group;
using detail::GroupOf;
using detail::MeetingGroup;

bool FitsInteger(std::int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}

// An integer result: Integer when it fits in 32 bits and no operand was of the Int64 group.
Variant IntegerResult(std::int64_t v, bool wide) {
  // Example: two Integers summing to 3000000000 give an Int64; 5 computed with an Int64 operand is
  // still an Int64.
  return !wide && FitsInteger(v) ? Variant::FromInteger(static_cast<std::int32_t>(v)) : Variant::FromInt64(v);
}

Variant RealResult(double r, double a, double b, bool date) {
  // Infinity counts as an overflow only when both operands were finite, so 1e308 * 10 throws while
  // an infinite operand passes its infinity on.
  if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) throw ArithmeticOverflowError(false);
  return date ? Variant::FromDate(r) : Variant::FromDouble(r);
}

// Joins two String values; when one is empty the other's buffer is shared instead of copied.
Variant Concatenate(const Variant& l, const Variant& r) {
  const std::string_view a = l.RawString(), b = r.RawString();
  if (a.empty()) return r;
  if (b.empty()) return l;
  // The new buffer holds both texts end to end and is handed to the result through AdoptString.
  detail::StringRep* rep = detail::StringRep::Allocate(a.size() + b.size());
  std::memcpy(rep->Data(), a.data(), a.size());
  std::memcpy(rep->Data() + a.size(), b.data(), b.size());
  return Variant::AdoptString(rep);
}

// Every operator other than kAdd and kSubtract multiplies, so only the three additive operators
// may be passed here.
std::int64_t Apply(BinaryOperator op, std::int64_t a, std::int64_t b, bool* overflow) {
  std::int64_t r = 0;
  switch (op) {
    case BinaryOperator::kAdd:
      *overflow = !detail::CheckedAdd(a, b, &r);
      break;
    case BinaryOperator::kSubtract:
      *overflow = !detail::CheckedSubtract(a, b, &r);
      break;
    default:
      *overflow = !detail::CheckedMultiply(a, b, &r);
      break;
  }
  return r;
}

double Apply(BinaryOperator op, double a, double b) {
  switch (op) {
    case BinaryOperator::kAdd:
      return a + b;
    case BinaryOperator::kSubtract:
      return a - b;
    default:
      return a * b;
  }
}

// "+", "-" and "*" where the operands meet in group g.
Variant Additive(BinaryOperator op, const Variant& l, const Variant& r, Group g) {
  switch (g) {
    case Group::kInt:
    case Group::kInt64: {
      bool overflow;
      const std::int64_t v = Apply(op, ExactInteger(l), ExactInteger(r), &overflow);
      // 32-bit operands cannot overflow 64 bits; Int64 ones can, and there is no wider integer.
      if (overflow) throw ArithmeticOverflowError(true);
      return IntegerResult(v, g == Group::kInt64);
    }
    case Group::kBoolean: {
      bool overflow;
      // True counts as -1 and False as 0, so True + True gives Integer -2 and True * True gives 1;
      // these small values cannot overflow, so the flag is ignored.
      const std::int64_t v = Apply(op, ToBoolean(l) ? -1 : 0, ToBoolean(r) ? -1 : 0, &overflow);
      return Variant::FromInteger(static_cast<std::int32_t>(v));
    }
    case Group::kCurrency: {
      const Currency a = ToCurrency(l), b = ToCurrency(r);
      Currency c;
      // The checked Currency helper matching op is chosen; a false result means the product or sum
      // left the Currency range.
      const bool ok = op == BinaryOperator::kAdd        ? CurrencyAdd(a, b, &c)
                      : op == BinaryOperator::kSubtract ? CurrencySubtract(a, b, &c)
                                                        : CurrencyMultiply(a, b, &c);
      if (!ok) throw ArithmeticOverflowError(false);
      return Variant::FromCurrency(c);
    }
    case Group::kString:
      // Only "+" joins texts; "-" and "*" fall through and read both texts as numbers, so "3" *
      // "4" gives Double 12.
      if (op == BinaryOperator::kAdd) return Concatenate(l, r);
      [[fallthrough]];
    case Group::kFloat: {
      const double a = ToDouble(l), b = ToDouble(r);
      return RealResult(Apply(op, a, b), a, b, false);
    }
    case Group::kDate: {
      const double a = detail::ToDateDays(l), b = detail::ToDateDays(r);
      // A date moved by a number stays a date; the distance between two dates, and any product, is a number.
      const bool date = op == BinaryOperator::kAdd ||
                        (op == BinaryOperator::kSubtract && !(l.Type() == varDate && r.Type() == varDate));
      return RealResult(Apply(op, a, b), a, b, date);
    }
    default:
      break;
  }
  throw InvalidOperationError();
}

Variant RealDivide(const Variant& l, const Variant& r, Group g) {
  if (g == Group::kCurrency) {
    const Currency a = ToCurrency(l), b = ToCurrency(r);
    // A zero divisor is checked before CurrencyDivide, so it throws a division error rather than
    // an overflow.
    if (b.Scaled() == 0) throw DivisionByZeroError(true);
    Currency c;
    if (!CurrencyDivide(a, b, &c)) throw ArithmeticOverflowError(false);
    return Variant::FromCurrency(c);
  }
  double a, b;
  if (g == Group::kDate) {
    a = detail::ToDateDays(l);
    b = detail::ToDateDays(r);
  } else if (g == Group::kBoolean) {
    a = ToBoolean(l) ? -1 : 0;
    b = ToBoolean(r) ? -1 : 0;
  } else {
    a = ToDouble(l);
    b = ToDouble(r);
  }
  // "/" gives a real even between Integers: 7 / 2 is Double 3.5, and True / True is (-1) / (-1) =
  // 1.0; a zero divisor throws, also for 0.0.
  if (b == 0) throw DivisionByZeroError(true);
  return RealResult(a / b, a, b, false);
}

// The whole number an operand of div, mod, shifts and bitwise operators gives.
std::int64_t WholeOperand(const Variant& v, Group meeting) {
  // Booleans that meet as Boolean count as -1 or 0; any other value goes through ToInt64, which
  // rounds reals ties to even.
  if (meeting == Group::kBoolean) return ToBoolean(v) ? -1 : 0;
  return ToInt64(v);
}

Variant Whole(BinaryOperator op, const Variant& l, const Variant& r, Group gl, Group gr, Group g) {
  // Taken from the operands' own groups, after Empty became Int, so one Int64 operand keeps every
  // result of this call an Int64.
  const bool wide_operand = gl == Group::kInt64 || gr == Group::kInt64;
  // And, or and xor between Booleans stay logical and give a Boolean; between other groups they
  // work bit by bit.
  if (g == Group::kBoolean &&
      (op == BinaryOperator::kAnd || op == BinaryOperator::kOr || op == BinaryOperator::kXor)) {
    const bool a = ToBoolean(l), b = ToBoolean(r);
    return Variant::FromBoolean(op == BinaryOperator::kAnd  ? (a && b)
                                : op == BinaryOperator::kOr ? (a || b)
                                                            : (a != b));
  }
  const std::int64_t a = WholeOperand(l, g), b = WholeOperand(r, g);
  switch (op) {
    case BinaryOperator::kIntDivide:
    case BinaryOperator::kModulus:
      if (b == 0) throw DivisionByZeroError(false);
      if (b == -1) {  // the one quotient that can leave the 64-bit range
        // Any value mod -1 is 0, returned directly because INT64_MIN % -1 would overflow in C++.
        if (op == BinaryOperator::kModulus) return IntegerResult(0, wide_operand);
        // Example: -9223372036854775808 div -1 has no 64-bit result and throws; any other a gives
        // -a.
        if (a == std::numeric_limits<std::int64_t>::min()) throw ArithmeticOverflowError(true);
        return IntegerResult(-a, wide_operand);
      }
      return IntegerResult(op == BinaryOperator::kIntDivide ? a / b : a % b, wide_operand);
    case BinaryOperator::kShiftLeft:
    case BinaryOperator::kShiftRight: {
      // 32-bit shifts as the platform's Integer does them: count taken mod 32, shr fills with zeros.
      if (!wide_operand && FitsInteger(a)) {
        const auto bits = static_cast<std::uint32_t>(a);
        const unsigned n = static_cast<unsigned>(b) & 31u;
        const std::uint32_t v = op == BinaryOperator::kShiftLeft ? bits << n : bits >> n;
        return Variant::FromInteger(static_cast<std::int32_t>(v));
      }
      // Values beyond 32 bits, or an Int64 operand, shift as 64 unsigned bits with the count taken
      // mod 64, always giving Int64.
      const auto bits = static_cast<std::uint64_t>(a);
      const unsigned n = static_cast<unsigned>(b) & 63u;
      return Variant::FromInt64(
          static_cast<std::int64_t>(op == BinaryOperator::kShiftLeft ? bits << n : bits >> n));
    }
    case BinaryOperator::kAnd:
      return IntegerResult(a & b, wide_operand);
    case BinaryOperator::kOr:
      return IntegerResult(a | b, wide_operand);
    case BinaryOperator::kXor:
      return IntegerResult(a ^ b, wide_operand);
    default:
      break;
  }
  throw InvalidOperationError();
}

Variant General(BinaryOperator op, const Variant& l, const Variant& r) {
  Group gl = GroupOf(l.Type()), gr = GroupOf(r.Type());
  // A kind with no arithmetic throws before Null is looked at, so Null beside such a kind still
  // throws.
  if (gl == Group::kOther || gr == Group::kOther) throw InvalidOperationError();
  if (gl == Group::kNull || gr == Group::kNull) return Variant::Null();
  // Empty is the empty text beside a text in "+", and 0 everywhere else.
  if (gl == Group::kEmpty || gr == Group::kEmpty) {
    if (op == BinaryOperator::kAdd && (gl == Group::kString || gr == Group::kString)) {
      // Example: Empty + "abc" returns the "abc" value itself, without concatenating.
      return gl == Group::kString ? l : r;
    }
    if (gl == Group::kEmpty) gl = Group::kInt;
    if (gr == Group::kEmpty) gr = Group::kInt;
  }
  // From here on gl and gr may differ from the stored kinds: an Empty side has become Int.
  const Group g = MeetingGroup(gl, gr);
  switch (op) {
    case BinaryOperator::kAdd:
    case BinaryOperator::kSubtract:
    case BinaryOperator::kMultiply:
      return Additive(op, l, r, g);
    case BinaryOperator::kDivide:
      return RealDivide(l, r, g);
    default:
      return Whole(op, l, r, gl, gr, g);
  }
}

}  // namespace

// "+", "-" and "*" go to Add, Subtract and Multiply; every other operator goes straight to
// General.
Variant BinaryOperation(BinaryOperator op, const Variant& left, const Variant& right) {
  switch (op) {
    case BinaryOperator::kAdd:
      return Add(left, right);
    case BinaryOperator::kSubtract:
      return Subtract(left, right);
    case BinaryOperator::kMultiply:
      return Multiply(left, right);
    default:
      return General(op, left, right);
  }
}

namespace detail {

Variant GeneralArithmetic(BinaryOperator op, const Variant& l, const Variant& r) {
  // Doubles beside Doubles or Integers skip the grouping: a price times a quantity.
  const VarType lt = l.Type(), rt = r.Type();
  if ((lt == varDouble || lt == varInteger) && (rt == varDouble || rt == varInteger)) {
    // An Integer widens to double exactly, so Integer 3 * Double 2.5 gives Double 7.5; "/" and the
    // whole-number operators fall through to General.
    const double a = lt == varDouble ? l.RawDouble() : l.RawInteger();
    const double b = rt == varDouble ? r.RawDouble() : r.RawInteger();
    switch (op) {
      case BinaryOperator::kAdd:
      case BinaryOperator::kSubtract:
      case BinaryOperator::kMultiply:
        return RealResult(Apply(op, a, b), a, b, false);
      default:
        break;
    }
  }
  return General(op, l, r);
}

}  // namespace detail

// Each wrapper below runs General with its operator, sharing its Null, Empty and group rules.
Variant Divide(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kDivide, l, r);
}
Variant IntDivide(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kIntDivide, l, r);
}
Variant Modulus(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kModulus, l, r);
}
Variant ShiftLeft(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kShiftLeft, l, r);
}
Variant ShiftRight(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kShiftRight, l, r);
}
Variant And(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kAnd, l, r);
}
Variant Or(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kOr, l, r);
}
Variant Xor(const Variant& l, const Variant& r) {
  return General(BinaryOperator::kXor, l, r);
}

Variant Negate(const Variant& v) {
  switch (GroupOf(v.Type())) {
    case Group::kNull:
      return v;
    case Group::kEmpty:
      return Variant::FromInteger(0);
    case Group::kInt:
    case Group::kBoolean:
      // The result goes through IntegerResult, so Integer -2147483648 negates to Int64 2147483648
      // instead of wrapping.
      return IntegerResult(-ExactInteger(v), false);
    case Group::kInt64: {
      const std::int64_t a = ExactInteger(v);
      if (a == std::numeric_limits<std::int64_t>::min()) throw ArithmeticOverflowError(true);
      return Variant::FromInt64(-a);
    }
    case Group::kFloat:
    case Group::kString:
      return Variant::FromDouble(-ToDouble(v));
    case Group::kDate:
      // A date's day count is negated as stored and the result stays a Date.
      return Variant::FromDate(-v.RawDouble());
    case Group::kCurrency: {
      Currency c;
      // Currency is negated as 0 minus the value, so the one value with no positive counterpart
      // throws an overflow.
      if (!CurrencySubtract(Currency(), v.RawCurrency(), &c)) throw ArithmeticOverflowError(false);
      return Variant::FromCurrency(c);
    }
    case Group::kOther:
      break;
  }
  throw InvalidOperationError();
}

Variant Not(const Variant& v) {
  switch (GroupOf(v.Type())) {
    case Group::kNull:
      return v;
    case Group::kBoolean:
      return Variant::FromBoolean(!v.RawBoolean());
    case Group::kInt64:
      // Int64 takes its bitwise complement and stays Int64.
      return Variant::FromInt64(~ExactInteger(v));
    case Group::kString: {
      // A text that names a truth value is negated as one; any other text as a whole number.
      bool truth;
      if (detail::ParseBooleanWord(v.RawString(), &truth)) return Variant::FromBoolean(!truth);
      return IntegerResult(~ToInt64(v), false);
    }
    case Group::kEmpty:
    case Group::kInt:
    case Group::kFloat:
    case Group::kCurrency:
    case Group::kDate:
      // Other values are complemented as whole numbers: Not 5 is -6, Not Empty is -1, and Not 2.5
      // rounds to 2 and gives -3.
      return IntegerResult(~ToInt64(v), false);
    case Group::kOther:
      break;
  }
  throw InvalidOperationError();
}

}  // namespace platform::variant
