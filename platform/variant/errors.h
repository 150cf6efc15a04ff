#pragma once

#include <stdexcept>
#include <string>

#include "platform/variant/var_types.h"

namespace platform::variant {

// Every failure of this layer derives from Error. Two families, because a formula reports them
// differently:
//  - VariantError: the value cannot take part (conversion impossible or out of range, operation not
//    defined for the kind, array index). The interpreter turns these into "Type mismatch".
//  - ArithmeticError: the operation itself failed (division by zero, result out of range). These are
//    the platform's general arithmetic exceptions and pass through the interpreter with their message.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VariantError : public Error {
 public:
  using Error::Error;
};

// "Could not convert variant of type (%s) into type (%s)"
class TypeCastError : public VariantError {
 public:
  TypeCastError(VarType from, VarType to);
};

// A value of the source kind holds a number outside the range of the target kind.
// "Overflow while converting variant of type (%s) into type (%s)"
class OverflowError : public VariantError {
 public:
  OverflowError(VarType from, VarType to);
};

// "Invalid variant operation": an operator applied to a kind that has none (custom kinds, arrays,
// automation objects).
class InvalidOperationError : public VariantError {
 public:
  InvalidOperationError();
};

// "Variant or safe array index out of bounds"
class BadIndexError : public VariantError {
 public:
  BadIndexError();
};

// "Invalid variant type": a type code that cannot be made (array of an element type that arrays do
// not hold, unregistered custom code).
class BadTypeError : public VariantError {
 public:
  BadTypeError();
};

// "Error creating variant or safe array": no dimension, a dimension whose high bound lies more than one
// below its low bound, or more elements than an array can hold.
class ArrayCreateError : public VariantError {
 public:
  ArrayCreateError();
};

class ArithmeticError : public Error {
 public:
  using Error::Error;
};

// "Division by zero" for div and mod, "Floating point division by zero" for /.
class DivisionByZeroError : public ArithmeticError {
 public:
  explicit DivisionByZeroError(bool real_division);
};

// "Integer overflow" for Int64 results, "Floating point overflow" for Double, Currency and Date.
class ArithmeticOverflowError : public ArithmeticError {
 public:
  explicit ArithmeticOverflowError(bool integer_result);
};

// The name of a type code in messages: "Integer", "String", "Array Variant", a custom kind's name, or
// "$" and four hex digits for a code without a name.
std::string VarTypeAsText(VarType code);

}  // namespace platform::variant
