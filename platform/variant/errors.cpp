/*
 * Builds the messages of the error classes, naming type codes in them through VarTypeAsText. A
 * name is looked up first in the fixed table of built-in kinds, then in the custom-kind registry.
 * Failing both, the name is the code in hex. The array and by-reference flags become word prefixes
 * in front of the element name.
 */
#include "platform/variant/errors.h"

#include <cstdio>

#include "platform/variant/custom_kinds.h"

namespace platform::variant {

namespace {

// Null for any code outside the built-in table, which sends ElementName on to the custom registry.
const char* SimpleName(VarType code) {
  switch (code) {
    case varEmpty:
      return "Empty";
    case varNull:
      return "Null";
    case varSmallint:
      return "Smallint";
    case varInteger:
      return "Integer";
    case varSingle:
      return "Single";
    case varDouble:
      return "Double";
    case varCurrency:
      return "Currency";
    case varDate:
      return "Date";
    case varOleStr:
      return "OleStr";
    case varDispatch:
      return "Dispatch";
    case varError:
      return "Error";
    case varBoolean:
      return "Boolean";
    case varVariant:
      return "Variant";
    case varUnknown:
      return "Unknown";
    case varShortInt:
      return "ShortInt";
    case varByte:
      return "Byte";
    case varWord:
      return "Word";
    case varLongWord:
      return "LongWord";
    case varInt64:
      return "Int64";
    case varString:
      return "String";
    default:
      return nullptr;
  }
}

std::string Hex(VarType code) {
  char buf[8];
  // At least four hex digits after the "$", so code 258 gives "$0102".
  std::snprintf(buf, sizeof buf, "$%04X", static_cast<unsigned>(code));
  return buf;
}

std::string ElementName(VarType code) {
  if (const char* name = SimpleName(code)) return name;
  if (const CustomKindInfo* kind = FindCustomKind(code)) return kind->name;
  return Hex(code);
}

// The pattern must hold two "%s" markers. The second search starts again from the beginning, so
// the first argument's text must not itself contain "%s".
std::string Replace2(const char* pattern, const std::string& a, const std::string& b) {
  std::string s(pattern);
  s.replace(s.find("%s"), 2, a);
  s.replace(s.find("%s"), 2, b);
  return s;
}

}  // namespace

std::string VarTypeAsText(VarType code) {
  // Any bit outside the element mask and the two flags makes the whole code unnamed, and it is
  // shown in hex.
  if ((code & ~(varTypeMask | varArray | varByRef)) != 0) return Hex(code);
  std::string text = ElementName(code & varTypeMask);
  if (code & varArray) text = "Array " + text;
  // The ByRef prefix is added last and so comes first. An array of Variant passed by reference
  // reads "ByRef Array Variant".
  if (code & varByRef) text = "ByRef " + text;
  return text;
}

TypeCastError::TypeCastError(VarType from, VarType to)
    : VariantError(Replace2("Could not convert variant of type (%s) into type (%s)", VarTypeAsText(from),
                            VarTypeAsText(to))) {}

OverflowError::OverflowError(VarType from, VarType to)
    : VariantError(Replace2("Overflow while converting variant of type (%s) into type (%s)",
                            VarTypeAsText(from), VarTypeAsText(to))) {}

InvalidOperationError::InvalidOperationError() : VariantError("Invalid variant operation") {}

BadIndexError::BadIndexError() : VariantError("Variant or safe array index out of bounds") {}

BadTypeError::BadTypeError() : VariantError("Invalid variant type") {}

ArrayCreateError::ArrayCreateError() : VariantError("Error creating variant or safe array") {}

DivisionByZeroError::DivisionByZeroError(bool real_division)
    : ArithmeticError(real_division ? "Floating point division by zero" : "Division by zero") {}

ArithmeticOverflowError::ArithmeticOverflowError(bool integer_result)
    : ArithmeticError(integer_result ? "Integer overflow" : "Floating point overflow") {}

}  // namespace platform::variant
