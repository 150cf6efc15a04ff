/*
 * Casts a value to a simple type code by reinterpreting it where the bits allow and converting
 * only otherwise. Any integer kind is first widened to a 64-bit whole number, whose low bits are
 * then cut to the target's width. Any pair not handled here goes to ConvertForAssignment.
 */
#include "interpreter/value_cast.h"

#include <cstdint>

#include "interpreter/values.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// The whole number a value of an integer kind holds; false for other kinds.
bool WholeNumberOf(const Variant& v, std::int64_t& out) {
  // Unsigned kinds such as LongWord widen without loss, so the low bits taken below are those of
  // the original value.
  switch (v.Type()) {
    case pv::varSmallint:
      out = v.RawSmallint();
      return true;
    case pv::varInteger:
      out = v.RawInteger();
      return true;
    case pv::varShortInt:
      out = v.RawShortInt();
      return true;
    case pv::varByte:
      out = v.RawByte();
      return true;
    case pv::varWord:
      out = v.RawWord();
      return true;
    case pv::varLongWord:
      out = v.RawLongWord();
      return true;
    case pv::varInt64:
      out = v.RawInt64();
      return true;
    default:
      return false;
  }
}

}  // namespace

Variant CastToSimpleType(const Variant& value, VarType code) {
  if (value.Type() == code) return value;
  // Date and Double both hold a double, so only the label changes.
  if (code == pv::varDate && value.Type() == pv::varDouble) return Variant::FromDate(value.RawDouble());
  if (code == pv::varDouble && value.Type() == pv::varDate) return Variant::FromDouble(value.RawDouble());
  std::int64_t n = 0;
  // Example: Integer 300 as Byte gives 300 & 0xFF = 44. Integer -1 as Smallint gives 0xFFFF read
  // signed, -1. Integer 65536 as Boolean is false, because its low 16 bits are zero.
  if (WholeNumberOf(value, n)) {
    const auto bits = static_cast<std::uint64_t>(n);
    switch (code) {
      case pv::varSmallint:
        return Variant::FromSmallint(static_cast<std::int16_t>(bits & 0xFFFF));
      case pv::varInteger:
        return Variant::FromInteger(static_cast<std::int32_t>(bits & 0xFFFFFFFF));
      case pv::varByte:
        return Variant::FromByte(static_cast<std::uint8_t>(bits & 0xFF));
      case pv::varBoolean:
        return Variant::FromBoolean((bits & 0xFFFF) != 0);
      // Other targets of a whole number, such as Int64 or Double, use the assignment conversion.
      default:
        break;
    }
  }
  return ConvertForAssignment(value, code);
}

}  // namespace interpreter
