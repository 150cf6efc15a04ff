#include "tools/pasrun/value_text.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/variant/errors.h"

namespace pasrun {

namespace pv = platform::variant;

namespace {

std::string NumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Four decimals, trailing zeros dropped.
std::string CurrencyText(pv::Currency value) {
  const std::int64_t scaled = value.Scaled();
  const bool negative = scaled < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += '.' + fraction;
  return negative ? '-' + text : text;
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
      return "Currency " + CurrencyText(value.RawCurrency());
    case pv::varDate:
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
