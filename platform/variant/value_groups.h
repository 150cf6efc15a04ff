#pragma once

// Internal to the variant library: how kinds meet in operators and conversions.

#include <cstdint>
#include <string_view>

#include "platform/variant/variant.h"

namespace platform::variant::detail {

// Kinds that behave alike in operators. LongWord joins Int64 because its values do not fit 32 bits.
enum class Group : std::uint8_t {
  kEmpty,
  kNull,
  kInt,    // Smallint, Integer, ShortInt, Byte, Word
  kInt64,  // LongWord, Int64
  kFloat,  // Single, Double
  kCurrency,
  kString,
  kBoolean,
  kDate,
  kOther,  // automation objects, error codes, arrays, custom kinds: no operators
};

inline Group GroupOf(VarType t) {
  switch (t) {
    case varEmpty:
      return Group::kEmpty;
    case varNull:
      return Group::kNull;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
      return Group::kInt;
    case varLongWord:
    case varInt64:
      return Group::kInt64;
    case varSingle:
    case varDouble:
      return Group::kFloat;
    case varCurrency:
      return Group::kCurrency;
    case varString:
      return Group::kString;
    case varBoolean:
      return Group::kBoolean;
    case varDate:
      return Group::kDate;
    default:
      return Group::kOther;
  }
}

// The group in which two operands meet (neither Empty, Null nor Other). See the table "Where two kinds
// meet" in docs/variant-semantics.md.
inline Group MeetingGroup(Group a, Group b) {
  if (a == Group::kDate || b == Group::kDate) return Group::kDate;
  if (a == Group::kCurrency || b == Group::kCurrency) return Group::kCurrency;
  if (a == Group::kString && b == Group::kString) return Group::kString;
  if (a == Group::kFloat || b == Group::kFloat) return Group::kFloat;
  if (a == Group::kString || b == Group::kString) {
    return (a == Group::kBoolean || b == Group::kBoolean) ? Group::kBoolean : Group::kFloat;
  }
  if (a == Group::kInt64 || b == Group::kInt64) return Group::kInt64;
  if (a == Group::kBoolean && b == Group::kBoolean) return Group::kBoolean;
  return Group::kInt;
}

// The exact integer of an Empty, integer or Boolean value (Boolean: -1 or 0).
inline std::int64_t ExactInteger(const Variant& v) {
  switch (v.Type()) {
    case varSmallint:
      return v.RawSmallint();
    case varInteger:
      return v.RawInteger();
    case varShortInt:
      return v.RawShortInt();
    case varByte:
      return v.RawByte();
    case varWord:
      return v.RawWord();
    case varLongWord:
      return v.RawLongWord();
    case varInt64:
      return v.RawInt64();
    case varBoolean:
      return v.RawBoolean() ? -1 : 0;
    default:
      return 0;
  }
}

// "True" or "False" in any letter case, blanks around allowed.
bool ParseBooleanWord(std::string_view text, bool* out);

// Days of a Date target: a Date's own days, a text read as a date or else as a number, any other
// number as days.
double ToDateDays(const Variant& v);

}  // namespace platform::variant::detail
