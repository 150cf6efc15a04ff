/*
 * Converts Variant values between kinds. VarAsType settles the same-kind, Empty, Null and custom
 * cases first, then dispatches on the target to a helper that switches on the source's value
 * group: WholeNumber with ToIntegerKind for integer kinds, RealNumber with Checked for Single and
 * Double, and ToDateDays, CurrencyOf, BooleanOf or TextOf for the rest. Text is read with the
 * platform text routines; text that cannot be read raises TypeCastError and a value out of range
 * raises OverflowError, both naming the source and target kinds. The To* functions are the entry
 * points the operators call, some with a direct path for kinds needing no conversion.
 */
#include "platform/variant/conversion.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/text/blanks.h"
#include "platform/text/dates.h"
#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"
#include "platform/variant/custom_kinds.h"
#include "platform/variant/errors.h"
#include "platform/variant/value_groups.h"

namespace platform::variant {

namespace {

using detail::ExactInteger;
using detail::Group;
using detail::GroupOf;

namespace text = platform::text;
using text::ParseResult;

// Round to the nearest whole number, ties to even; false when it does not fit in 64 bits.
bool RoundToInt64(double v, std::int64_t* out) {
  // Example: 2.5 gives 2 and 3.5 gives 4; NaN or a value beyond 64 bits returns false.
  return text::RoundToInteger(v, text::Ties::kToEven, out);
}

// The errors name the caller's target kind, so a failed text to Byte conversion reports Byte, not
// Double.
double StringToDouble(const Variant& v, VarType target) {
  double d;
  switch (text::ParseDouble(v.RawString(), &d)) {
    case ParseResult::kOk:
      return d;
    case ParseResult::kOverflow:
      throw OverflowError(varString, target);
    case ParseResult::kInvalid:
      break;
  }
  throw TypeCastError(varString, target);
}

// The whole number a value converts to, before the range of the target kind is checked.
std::int64_t WholeNumber(const Variant& v, VarType target) {
  const VarType t = v.Type();
  switch (GroupOf(t)) {
    case Group::kEmpty:
      return 0;
    case Group::kInt:
    case Group::kInt64:
    case Group::kBoolean:
      return ExactInteger(v);
    case Group::kFloat:
    case Group::kDate: {
      std::int64_t r;
      const double d = t == varSingle ? v.RawSingle() : v.RawDouble();
      if (!RoundToInt64(d, &r)) throw OverflowError(t, target);
      return r;
    }
    case Group::kCurrency:
      // Currency is rounded to a whole number by CurrencyRoundToInt64, which reports no overflow
      // here.
      return CurrencyRoundToInt64(v.RawCurrency());
    case Group::kString: {
      std::int64_t r;
      // Text is read first as a plain decimal integer with blanks allowed around it and no hex;
      // only invalid text is then read as a real and rounded, so "2.5" gives 2, while an integer
      // too large throws at once.
      switch (text::ParseInt64(v.RawString(), {.spaces = text::Spaces::kAround, .hexadecimal = false}, &r)) {
        case ParseResult::kOk:
          return r;
        case ParseResult::kOverflow:
          throw OverflowError(t, target);
        case ParseResult::kInvalid:
          break;
      }
      if (!RoundToInt64(StringToDouble(v, target), &r)) throw OverflowError(t, target);
      return r;
    }
    case Group::kNull:
    case Group::kOther:
      break;
  }
  throw TypeCastError(t, target);
}

// An integer kind of the given range. A custom kind gives its payload word cut to the target's width.
Variant ToIntegerKind(const Variant& v, VarType target) {
  // Custom kinds skip range checks: the payload word is cut to the target's width, so a payload of
  // 257 gives Byte 1.
  if (v.IsCustom()) {
    const std::uint64_t w = v.PayloadWord();
    switch (target) {
      case varSmallint:
        return Variant::FromSmallint(static_cast<std::int16_t>(w));
      case varInteger:
        return Variant::FromInteger(static_cast<std::int32_t>(w));
      case varShortInt:
        return Variant::FromShortInt(static_cast<std::int8_t>(w));
      case varByte:
        return Variant::FromByte(static_cast<std::uint8_t>(w));
      case varWord:
        return Variant::FromWord(static_cast<std::uint16_t>(w));
      case varLongWord:
        return Variant::FromLongWord(static_cast<std::uint32_t>(w));
      default:
        return Variant::FromInt64(static_cast<std::int64_t>(w));
    }
  }
  const std::int64_t n = WholeNumber(v, target);
  // True is all bits set, so in an unsigned kind it reads as the largest value.
  const bool boolean = v.Type() == varBoolean;
  auto fits = [&](std::int64_t lo, std::int64_t hi) {
    // The error names the source kind, so Integer 300 to ShortInt reports an Integer overflow.
    if (n < lo || n > hi) throw OverflowError(v.Type(), target);
  };
  switch (target) {
    case varSmallint:
      fits(INT16_MIN, INT16_MAX);
      return Variant::FromSmallint(static_cast<std::int16_t>(n));
    case varInteger:
      fits(INT32_MIN, INT32_MAX);
      return Variant::FromInteger(static_cast<std::int32_t>(n));
    case varShortInt:
      fits(INT8_MIN, INT8_MAX);
      return Variant::FromShortInt(static_cast<std::int8_t>(n));
    case varByte:
      // Example: True (n = -1) gives Byte 255, Word 65535 or LongWord 4294967295; False gives 0;
      // any other negative value throws.
      if (boolean) return Variant::FromByte(static_cast<std::uint8_t>(n));
      fits(0, UINT8_MAX);
      return Variant::FromByte(static_cast<std::uint8_t>(n));
    case varWord:
      if (boolean) return Variant::FromWord(static_cast<std::uint16_t>(n));
      fits(0, UINT16_MAX);
      return Variant::FromWord(static_cast<std::uint16_t>(n));
    case varLongWord:
      if (boolean) return Variant::FromLongWord(static_cast<std::uint32_t>(n));
      fits(0, UINT32_MAX);
      return Variant::FromLongWord(static_cast<std::uint32_t>(n));
    default:
      // Int64 takes n unchecked, since WholeNumber has already kept it within 64 bits.
      return Variant::FromInt64(n);
  }
}

double RealNumber(const Variant& v, VarType target) {
  const VarType t = v.Type();
  switch (GroupOf(t)) {
    case Group::kEmpty:
      return 0;
    case Group::kInt:
    case Group::kInt64:
    case Group::kBoolean:
      return static_cast<double>(ExactInteger(v));
    case Group::kFloat:
    case Group::kDate:
      return t == varSingle ? v.RawSingle() : v.RawDouble();
    case Group::kCurrency:
      return v.RawCurrency().ToDouble();
    case Group::kString:
      return StringToDouble(v, target);
    case Group::kNull:
    case Group::kOther:
      break;
  }
  throw TypeCastError(t, target);
}

Currency CurrencyOf(const Variant& v) {
  const VarType t = v.Type();
  Currency c;
  switch (GroupOf(t)) {
    case Group::kEmpty:
      return c;
    case Group::kInt:
    case Group::kInt64:
    case Group::kBoolean:
      if (!CurrencyFromInt64(ExactInteger(v), &c)) throw OverflowError(t, varCurrency);
      return c;
    case Group::kFloat:
    case Group::kDate:
      if (!CurrencyFromDouble(t == varSingle ? v.RawSingle() : v.RawDouble(), &c))
        throw OverflowError(t, varCurrency);
      return c;
    case Group::kCurrency:
      return v.RawCurrency();
    case Group::kString: {
      std::int64_t scaled = 0;
      // Text is read straight as a fixed-point number with four decimals, ties to even, so
      // "1.23456" gives 1.2346 without going through a double; unreadable text falls through to
      // TypeCastError.
      switch (text::ParseScaled(v.RawString(), 4, text::Ties::kToEven, &scaled)) {
        case ParseResult::kOk:
          return Currency::FromScaled(scaled);
        case ParseResult::kOverflow:
          throw OverflowError(t, varCurrency);
        case ParseResult::kInvalid:
          break;
      }
      break;
    }
    case Group::kNull:
    case Group::kOther:
      break;
  }
  throw TypeCastError(t, varCurrency);
}

bool BooleanOf(const Variant& v) {
  const VarType t = v.Type();
  switch (GroupOf(t)) {
    case Group::kEmpty:
      return false;
    case Group::kInt:
    case Group::kInt64:
    case Group::kBoolean:
      return ExactInteger(v) != 0;
    case Group::kFloat:
    case Group::kDate:
      return (t == varSingle ? v.RawSingle() : v.RawDouble()) != 0;
    case Group::kCurrency:
      return v.RawCurrency().Scaled() != 0;
    case Group::kString: {
      bool truth;
      // The words true and false in any ASCII case, with spaces around, come first; other text
      // must read as a number, so "0" is false, "0.5" true and "abc" throws.
      if (detail::ParseBooleanWord(v.RawString(), &truth)) return truth;
      return StringToDouble(v, varBoolean) != 0;
    }
    case Group::kNull:
    case Group::kOther:
      break;
  }
  throw TypeCastError(t, varBoolean);
}

std::string TextOf(const Variant& v, VarType target) {
  const VarType t = v.Type();
  switch (GroupOf(t)) {
    case Group::kEmpty:
      return {};
    case Group::kInt:
    case Group::kInt64:
      return std::to_string(ExactInteger(v));
    case Group::kBoolean:
      return v.RawBoolean() ? "True" : "False";
    case Group::kFloat:
      return text::FormatDouble(t == varSingle ? v.RawSingle() : v.RawDouble());
    case Group::kDate:
      return text::FormatDays(v.RawDouble(), text::DatePart::kDateAndTime);
    case Group::kCurrency:
      // Currency keeps its four scaled decimals when formatted by FormatDecimal.
      return text::FormatDecimal({v.RawCurrency().Scaled(), 4}, text::Separator::kComma);
    case Group::kString:
      return std::string(v.RawString());
    case Group::kNull:
    case Group::kOther:
      break;
  }
  throw TypeCastError(t, target);
}

Variant Checked(const Variant& v, VarType target, double d) {
  if (target == varSingle) {
    // Only Single is range-checked: a finite value beyond FLT_MAX throws, while infinities and NaN
    // pass through; Double and Date take d as it is.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) throw OverflowError(v.Type(), target);
    return Variant::FromSingle(static_cast<float>(d));
  }
  return target == varDate ? Variant::FromDate(d) : Variant::FromDouble(d);
}

}  // namespace

namespace detail {

// Only "true" and "false" count, in any ASCII case and with spaces trimmed; other text leaves *out
// untouched and returns false.
bool ParseBooleanWord(std::string_view word, bool* out) {
  const std::string_view s = text::Trim(word, text::Blank::kSpace);
  if (text::SameIgnoringCase(s, "true", text::Letters::kAscii)) {
    *out = true;
    return true;
  }
  if (text::SameIgnoringCase(s, "false", text::Letters::kAscii)) {
    *out = false;
    return true;
  }
  return false;
}

double ToDateDays(const Variant& v) {
  if (v.IsString()) {
    double days;
    // Text that does not parse as a date and time falls through to RealNumber, which reads it as a
    // number or throws a cast error naming Date.
    if (text::ParseDays(v.RawString(), text::DatePart::kDateAndTime, &days) == ParseResult::kOk) return days;
  }
  return RealNumber(v, varDate);
}

}  // namespace detail

Variant VarAsType(const Variant& value, VarType target) {
  const VarType source = value.Type();
  // The value itself is returned when the kind already matches or the target accepts any kind.
  if (source == target || target == varVariant) return value;
  if (target == varEmpty) return Variant();
  if (target == varNull) return Variant::Null();
  // Null converts to nothing else; neither do kinds without a number or text in them.
  const Group g = GroupOf(source);
  // Null reaches here only for targets other than Empty, Null and Variant, so each of them throws.
  if (g == Group::kNull) throw TypeCastError(source, target);
  if (g == Group::kOther) {
    const Group tg = GroupOf(target);
    // Custom kinds convert only to integer kinds; every other target throws.
    if (value.IsCustom() && (tg == Group::kInt || tg == Group::kInt64)) return ToIntegerKind(value, target);
    throw TypeCastError(source, target);
  }
  switch (target) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return ToIntegerKind(value, target);
    case varSingle:
    case varDouble:
      return Checked(value, target, RealNumber(value, target));
    case varDate:
      return Variant::FromDate(detail::ToDateDays(value));
    case varCurrency:
      return Variant::FromCurrency(CurrencyOf(value));
    case varBoolean:
      return Variant::FromBoolean(BooleanOf(value));
    case varString:
    case varOleStr:
      return Variant::FromString(TextOf(value, target));
    default:
      break;
  }
  throw TypeCastError(source, target);
}

std::int32_t ToInteger(const Variant& value) {
  // An Integer is returned directly; anything else goes through VarAsType with its range check.
  if (value.Type() == varInteger) return value.RawInteger();
  return VarAsType(value, varInteger).RawInteger();
}

std::int64_t ToInt64(const Variant& value) {
  switch (GroupOf(value.Type())) {
    case Group::kInt:
    case Group::kInt64:
      // Integer kinds are returned exactly; everything else, Booleans included, converts through
      // VarAsType to Int64.
      return ExactInteger(value);
    default:
      return VarAsType(value, varInt64).RawInt64();
  }
}

double ToDouble(const Variant& value) {
  return RealNumber(value, varDouble);
}

Currency ToCurrency(const Variant& value) {
  return CurrencyOf(value);
}

bool ToBoolean(const Variant& value) {
  return BooleanOf(value);
}

std::string ToString(const Variant& value) {
  // Text is copied directly; other values are formatted by TextOf, and Null throws.
  if (value.IsString()) return std::string(value.RawString());
  return TextOf(value, varString);
}

}  // namespace platform::variant
