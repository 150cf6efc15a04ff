#pragma once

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

Variant Add(const Variant& left, const Variant& right);
Variant Subtract(const Variant& left, const Variant& right);
Variant Multiply(const Variant& left, const Variant& right);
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
bool Compare(ComparisonOperator op, const Variant& left, const Variant& right);
// The same as a Boolean value, as the "=", "<>", "<", "<=", ">", ">=" of formulas give it.
Variant CompareValue(ComparisonOperator op, const Variant& left, const Variant& right);

}  // namespace platform::variant
