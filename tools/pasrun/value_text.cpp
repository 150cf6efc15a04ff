/*
 * Turns a variant into the "<kind> <value>" text pasrun prints. The kind comes from the variant's
 * type tag, and the value is read through the raw accessor for that tag. Types not listed below
 * print only the name VarTypeAsText gives them, with no value.
 */
#include "tools/pasrun/value_text.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/text/numbers.h"
#include "platform/variant/errors.h"

namespace pasrun {

namespace pv = platform::variant;

namespace {

// std::to_chars with no precision writes the shortest text that reads back as the same double,
// always with a decimal point whatever the process locale. 64 characters hold any double this way.
std::string NumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ValueText(const pv::Variant& value) {
  switch (value.Type()) {
    case pv::varEmpty:
      return "Empty";
    case pv::varNull:
      return "Null";
    case pv::varSmallint:
      return "Smallint " + std::to_string(value.RawSmallint());
    case pv::varInteger:
      return "Integer " + std::to_string(value.RawInteger());
    case pv::varSingle:
      return "Single " + NumberText(value.RawSingle());
    case pv::varDouble:
      return "Double " + NumberText(value.RawDouble());
    case pv::varCurrency:
      // The currency's scaled integer is formatted with four decimal places and a point as the
      // separator.
      return "Currency " + platform::text::FormatDecimal({value.RawCurrency().Scaled(), 4},
                                                         platform::text::Separator::kPoint);
    case pv::varDate:
      // A date is read with RawDouble and printed as a bare number, not as a calendar date.
      return "Date " + NumberText(value.RawDouble());
    case pv::varBoolean:
      return value.RawBoolean() ? "Boolean True" : "Boolean False";
    case pv::varShortInt:
      return "ShortInt " + std::to_string(value.RawShortInt());
    case pv::varByte:
      return "Byte " + std::to_string(value.RawByte());
    case pv::varWord:
      return "Word " + std::to_string(value.RawWord());
    case pv::varLongWord:
      return "LongWord " + std::to_string(value.RawLongWord());
    case pv::varInt64:
      return "Int64 " + std::to_string(value.RawInt64());
    case pv::varString:
      return "String " + std::string(value.RawString());
    default:
      return pv::VarTypeAsText(value.Type());
  }
}

}  // namespace pasrun
