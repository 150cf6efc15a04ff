#pragma once

#include <cstdint>

#include "platform/variant/variant.h"

namespace platform::variant {

// The operators of formulas on values. Result kinds, promotion, Null and Empty, overflow and division
// by zero follow the rules written down in docs/variant-semantics.md. Failures raise the classes of
// errors.h: VariantError when an operand cannot take part, ArithmeticError when the operation fails.

enum class BinaryOperator {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,     // "/": real division
  kIntDivide,  // "div"
  kModulus,    // "mod"
  kShiftLeft,
  kShiftRight,
  kAnd,
  kOr,
  kXor,
};

enum class ComparisonOperator { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

Variant BinaryOperation(BinaryOperator op, const Variant& left, const Variant& right);

namespace detail {
Variant GeneralArithmetic(BinaryOperator op, const Variant& left, const Variant& right);
bool GeneralCompare(ComparisonOperator op, const Variant& left, const Variant& right);
inline Variant IntegerSum(std::int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX ? Variant::FromInteger(static_cast<std::int32_t>(v))
                                          : Variant::FromInt64(v);
}
}  // namespace detail

// Two Integers, the most common operands of formulas, are handled inline; everything else, two
// Doubles included, goes through the general rules.
inline Variant Add(const Variant& left, const Variant& right) {
  if (left.Type() == varInteger && right.Type() == varInteger) {
    return detail::IntegerSum(std::int64_t{left.RawInteger()} + right.RawInteger());
  }
  return detail::GeneralArithmetic(BinaryOperator::kAdd, left, right);
}
inline Variant Subtract(const Variant& left, const Variant& right) {
  if (left.Type() == varInteger && right.Type() == varInteger) {
    return detail::IntegerSum(std::int64_t{left.RawInteger()} - right.RawInteger());
  }
  return detail::GeneralArithmetic(BinaryOperator::kSubtract, left, right);
}
inline Variant Multiply(const Variant& left, const Variant& right) {
  if (left.Type() == varInteger && right.Type() == varInteger) {
    return detail::IntegerSum(std::int64_t{left.RawInteger()} * right.RawInteger());
  }
  return detail::GeneralArithmetic(BinaryOperator::kMultiply, left, right);
}
Variant Divide(const Variant& left, const Variant& right);
Variant IntDivide(const Variant& left, const Variant& right);
Variant Modulus(const Variant& left, const Variant& right);
Variant ShiftLeft(const Variant& left, const Variant& right);
Variant ShiftRight(const Variant& left, const Variant& right);
Variant And(const Variant& left, const Variant& right);
Variant Or(const Variant& left, const Variant& right);
Variant Xor(const Variant& left, const Variant& right);

// Unary minus and "not".
Variant Negate(const Variant& operand);
Variant Not(const Variant& operand);

// Null equals only Null and orders before every other value; the other kinds meet as for arithmetic.
inline bool Compare(ComparisonOperator op, const Variant& left, const Variant& right) {
  if (left.Type() == varInteger && right.Type() == varInteger) {
    const std::int32_t a = left.RawInteger(), b = right.RawInteger();
    switch (op) {
      case ComparisonOperator::kEqual:
        return a == b;
      case ComparisonOperator::kNotEqual:
        return a != b;
      case ComparisonOperator::kLess:
        return a < b;
      case ComparisonOperator::kLessEqual:
        return a <= b;
      case ComparisonOperator::kGreater:
        return a > b;
      case ComparisonOperator::kGreaterEqual:
        return a >= b;
    }
  }
  return detail::GeneralCompare(op, left, right);
}
// The same as a Boolean value, as the "=", "<>", "<", "<=", ">", ">=" of formulas give it.
Variant CompareValue(ComparisonOperator op, const Variant& left, const Variant& right);

}  // namespace platform::variant
