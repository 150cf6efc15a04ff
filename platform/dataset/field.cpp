/*
 * Typed access to one field of a client dataset's current row. Each Field reads its stored Value
 * through the owning dataset's readValue and writes through writeValue, so edit-mode and
 * current-row rules stay with the dataset. Values keep one form per kind: int64 for integers,
 * unscaled int64 for Currency (four decimals) and Fixed (def().scale decimals), double for Float
 * and dates, and string for text and bytes. Getters and setters convert between that form and the
 * type asked for, using the platform text helpers with the decimal comma. Setters reuse each
 * other: setFloat and setCurrency hand integer kinds to setInteger, and setInteger hands text
 * kinds to setString, so the range checks and String truncation apply on every path.
 */
#include "platform/dataset/field.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/dataset/client_dataset.h"
#include "platform/text/dates.h"
#include "platform/text/excerpt.h"
#include "platform/text/numbers.h"

namespace platform::dataset {
namespace {

namespace text = platform::text;

// "'<value>' is not a valid <what>", a long value cut short.
std::string notValid(std::string_view value, const std::string& what) {
  return "'" + text::Excerpt(value) + "' is not a valid " + what;
}

// A field reads integers as the platform's strict conversion does, but without its hexadecimal
// form: people and servers write decimal digits.
constexpr text::IntegerRules kIntegerText{.spaces = text::Spaces::kLeading, .hexadecimal = false};
// Money and fixed-point fields round a tie away from zero.
constexpr text::Ties kFieldTies = text::Ties::kAwayFromZero;

// Null is the monostate alternative; the getters test it first so a null reads as 0 or empty text
// instead of raising bad_variant_access.
bool isNull(const Value& v) {
  return std::holds_alternative<std::monostate>(v);
}

// There is no overflow check here: callers pass a Fixed scale, and 10^n fits in int64 only for n
// up to 18.
std::int64_t powerOfTen(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// unscaled / 10^from in units of 10^-to.
std::int64_t rescale(std::int64_t unscaled, int from, int to) {
  std::int64_t out = 0;
  // A false result from the text helper becomes overflow_error rather than a wrapped number, e.g.
  // a LargeInt near the int64 limit given four Currency decimals.
  if (!text::Rescale(unscaled, from, to, kFieldTies, &out)) throw std::overflow_error("value out of range");
  return out;
}

// A floating value rounded as the platform rounds it to an integer: half to even.
std::int64_t roundToInteger(double value) {
  std::int64_t out = 0;
  // Ties go to even, so 2.5 gives 2 and 3.5 gives 4; a failure reported by the helper raises
  // overflow_error.
  if (!text::RoundToInteger(value, text::Ties::kToEven, &out))
    throw std::overflow_error("value out of range");
  return out;
}

// The values a Smallint (16 bits) and an Integer (32 bits) field hold.
struct IntegerRange {
  std::int64_t low;
  std::int64_t high;
};
IntegerRange integerRange(FieldKind kind) {
  // Smallint is -32768..32767; every other kind gets the 32-bit range, which callers apply only to
  // Integer.
  if (kind == FieldKind::Smallint) return {-32768, 32767};
  return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

// The decimals a Currency or Fixed field keeps.
int scaleOf(const FieldDef& def) {
  // Currency always keeps four decimals, so 1,5 is stored as 15000; Fixed uses its definition's
  // scale.
  return def.kind == FieldKind::Currency ? 4 : def.scale;
}

text::DatePart datePartOf(FieldKind kind) {
  // Only Date and Time pick a narrower part; DateTime and every other kind fall through to the
  // full date and time.
  switch (kind) {
    case FieldKind::Date:
      return text::DatePart::kDate;
    case FieldKind::Time:
      return text::DatePart::kTime;
    default:
      return text::DatePart::kDateAndTime;
  }
}

}  // namespace

const char* kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Smallint:
      return "Smallint";
    case FieldKind::Integer:
      return "Integer";
    case FieldKind::LargeInt:
      return "LargeInt";
    case FieldKind::Currency:
      return "Currency";
    case FieldKind::Fixed:
      return "BCD";
    case FieldKind::Float:
      return "Float";
    case FieldKind::String:
      return "String";
    case FieldKind::Memo:
      return "Memo";
    case FieldKind::Date:
      return "Date";
    case FieldKind::Time:
      return "Time";
    case FieldKind::DateTime:
      return "DateTime";
    case FieldKind::Blob:
      return "Blob";
  }
  // Reached only for a value outside the enumerators, since each listed kind returns above.
  return "Unknown";
}

bool isNumeric(FieldKind kind) {
  switch (kind) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Currency:
    case FieldKind::Fixed:
    case FieldKind::Float:
      return true;
    default:
      return false;
  }
}

bool takesText(const FieldDef& def, std::string_view input) {
  // The empty text is accepted for every kind because setString stores it as null.
  if (input.empty()) return true;
  switch (def.kind) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
      std::int64_t n = 0;
      if (text::ParseInt64(input, kIntegerText, &n) != text::ParseResult::kOk) return false;
      // LargeInt takes any int64 the parser accepts; Smallint and Integer also need their range,
      // so "70000" is valid for Integer but not for Smallint, matching setInteger's range error.
      if (def.kind == FieldKind::LargeInt) return true;
      const auto [low, high] = integerRange(def.kind);
      return n >= low && n <= high;
    }
    case FieldKind::Currency:
    case FieldKind::Fixed: {
      std::int64_t n = 0;
      // Parsed at the field's own scale (four for Currency), exactly as setString will parse it.
      return text::ParseScaled(input, scaleOf(def), kFieldTies, &n) == text::ParseResult::kOk;
    }
    case FieldKind::Float: {
      double d = 0;
      return text::ParseDouble(input, &d) == text::ParseResult::kOk;
    }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
      double days = 0;
      return text::ParseDays(input, datePartOf(def.kind), &days) == text::ParseResult::kOk;
    }
    default:
      // String, Memo and Blob take any text; a String longer than its size is cut by setString
      // rather than refused.
      return true;
  }
}

const FieldDef& Field::def() const {
  // index_ must be a valid position in the owner's field definitions; nothing here checks it.
  return owner_->fieldDefs()[static_cast<std::size_t>(index_)];
}

const Value& Field::value() const {
  return owner_->readValue(index_);
}

void Field::store(Value value) {
  // Edit-mode checks belong to the dataset's writeValue; every setter ends here directly or
  // through another setter.
  owner_->writeValue(index_, std::move(value));
}

void Field::cannotAccessAs(const char* type) const {
  throw DataSetError("Cannot access field '" + name() + "' as type " + type);
}

bool Field::isNull() const {
  return dataset::isNull(value());
}

std::string Field::asString() const {
  return textOf(value());
}

std::string Field::textOf(const Value& v) const {
  // Null shows as the empty text for every kind, which setString turns back into null.
  if (dataset::isNull(v)) return {};
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      return std::to_string(std::get<std::int64_t>(v));
    case FieldKind::Currency:
      // Currency is shown with two of its four stored decimals, rounding a tie away from zero.
      return text::FormatFixed({std::get<std::int64_t>(v), 4}, 2, kFieldTies);
    case FieldKind::Fixed:
      // Fixed shows all of its scale's decimals with a decimal comma.
      return text::FormatDecimal({std::get<std::int64_t>(v), def().scale}, text::Separator::kComma);
    case FieldKind::Float:
      return text::FormatDouble(std::get<double>(v));
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
      return text::FormatDays(std::get<double>(v), datePartOf(kind()));
    case FieldKind::String:
    case FieldKind::Memo:
    case FieldKind::Blob:
      return std::get<std::string>(v);
  }
  return {};
}

std::int64_t Field::asInteger() const {
  const Value& v = value();
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      return dataset::isNull(v) ? 0 : std::get<std::int64_t>(v);
    case FieldKind::Currency:
    case FieldKind::Fixed:
    case FieldKind::Float:
      // Goes through asFloat, so a null reads as 0 and the double is rounded half to even: a
      // Currency of 2,5 gives 2.
      return roundToInteger(asFloat());
    case FieldKind::String:
    case FieldKind::Memo: {
      // Text kinds parse what asString shows, with leading spaces allowed and no hexadecimal form,
      // so " 12" reads 12.
      const std::string shown = asString();
      std::int64_t n = 0;
      if (text::ParseInt64(shown, kIntegerText, &n) != text::ParseResult::kOk)
        throw ConversionError(notValid(shown, "integer value"));
      return n;
    }
    default:
      // Date, Time, DateTime and Blob have no integer reading and raise DataSetError.
      cannotAccessAs("Integer");
  }
}

double Field::asFloat() const {
  const Value& v = value();
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      return dataset::isNull(v) ? 0.0 : static_cast<double>(std::get<std::int64_t>(v));
    case FieldKind::Currency:
      // The 10,000 scale is undone here: a stored 12345 reads 1.2345.
      return dataset::isNull(v) ? 0.0 : static_cast<double>(std::get<std::int64_t>(v)) / 10000.0;
    case FieldKind::Fixed:
      // Fixed divides by 10^scale: 12345 at scale 2 reads 123.45.
      return dataset::isNull(v) ? 0.0
                                : static_cast<double>(std::get<std::int64_t>(v)) /
                                      static_cast<double>(powerOfTen(def().scale));
    case FieldKind::Float:
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
      return dataset::isNull(v) ? 0.0 : std::get<double>(v);
    case FieldKind::String:
    case FieldKind::Memo: {
      const std::string shown = asString();
      double d = 0;
      if (text::ParseDouble(shown, &d) != text::ParseResult::kOk)
        throw ConversionError(notValid(shown, "floating point value"));
      return d;
    }
    default:
      // Only Blob reaches this; the date kinds read as their day count above.
      cannotAccessAs("Float");
  }
}

std::int64_t Field::asCurrency() const {
  const Value& v = value();
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      // An integer gains four decimals, so 5 gives 50000, or overflow_error when that leaves
      // int64.
      return dataset::isNull(v) ? 0 : rescale(std::get<std::int64_t>(v), 0, 4);
    case FieldKind::Currency:
      return dataset::isNull(v) ? 0 : std::get<std::int64_t>(v);
    case FieldKind::Fixed:
      return dataset::isNull(v) ? 0 : rescale(std::get<std::int64_t>(v), def().scale, 4);
    case FieldKind::Float:
      // Float is multiplied out and rounded half to even, unlike the tie-away rule of the text and
      // Fixed paths.
      return dataset::isNull(v) ? 0 : roundToInteger(std::get<double>(v) * 10000.0);
    case FieldKind::String:
    case FieldKind::Memo: {
      const std::string shown = asString();
      std::int64_t c = 0;
      // Text is parsed straight at four decimals; a failure is reported as an invalid floating
      // point value.
      if (text::ParseScaled(shown, 4, kFieldTies, &c) != text::ParseResult::kOk)
        throw ConversionError(notValid(shown, "floating point value"));
      return c;
    }
    default:
      cannotAccessAs("Currency");
  }
}

void Field::setString(std::string_view input) {
  // Empty text stores null for every kind before any parsing.
  if (input.empty()) {
    store(Value{});
    return;
  }
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
      std::int64_t n = 0;
      if (text::ParseInt64(input, kIntegerText, &n) != text::ParseResult::kOk)
        throw ConversionError(notValid(input, "integer value"));
      // Parsed integers go through setInteger so Smallint and Integer get their range check and
      // its message.
      setInteger(n);
      return;
    }
    case FieldKind::Currency:
    case FieldKind::Fixed: {
      std::int64_t n = 0;
      if (text::ParseScaled(input, scaleOf(def()), kFieldTies, &n) != text::ParseResult::kOk)
        throw ConversionError(notValid(input, "floating point value"));
      // The unscaled parse result is stored as is, e.g. "1,5" in a Currency field stores 15000.
      store(n);
      return;
    }
    case FieldKind::Float: {
      double d = 0;
      if (text::ParseDouble(input, &d) != text::ParseResult::kOk)
        throw ConversionError(notValid(input, "floating point value"));
      store(d);
      return;
    }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
      double days = 0;
      if (text::ParseDays(input, datePartOf(kind()), &days) != text::ParseResult::kOk) {
        const char* what = kind() == FieldKind::Date   ? "date"
                           : kind() == FieldKind::Time ? "time"
                                                       : "date and time";
        throw ConversionError(notValid(input, what));
      }
      store(days);
      return;
    }
    case FieldKind::String:
      // A size of 0 means no limit; otherwise the text is cut to size characters, e.g. size 5
      // keeps "abcde" of "abcdefg".
      if (size() > 0 && input.size() > static_cast<std::size_t>(size()))
        input = input.substr(0, static_cast<std::size_t>(size()));
      store(std::string(input));
      return;
    case FieldKind::Memo:
    case FieldKind::Blob:
      store(std::string(input));
      return;
  }
}

void Field::setInteger(std::int64_t value) {
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer: {
      const auto [low, high] = integerRange(kind());
      // An out-of-range value raises DataSetError naming the range, not ConversionError, since the
      // value itself is a valid integer.
      if (value < low || value > high)
        throw DataSetError(std::to_string(value) + " is not a valid value for field '" + name() +
                           "'. The allowed range is " + std::to_string(low) + " to " + std::to_string(high));
      store(value);
      return;
    }
    case FieldKind::LargeInt:
      store(value);
      return;
    case FieldKind::Currency:
      // Money and Fixed gain decimals, so 3 becomes 30000 in Currency; overflow raises
      // overflow_error.
      store(rescale(value, 0, 4));
      return;
    case FieldKind::Fixed:
      store(rescale(value, 0, def().scale));
      return;
    case FieldKind::Float:
      store(static_cast<double>(value));
      return;
    case FieldKind::String:
    case FieldKind::Memo:
      // Text kinds store the decimal digits through setString, so a String of size 2 keeps "12" of
      // 123.
      setString(std::to_string(value));
      return;
    default:
      cannotAccessAs("Integer");
  }
}

void Field::setFloat(double value) {
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      // The value is rounded half to even, then range-checked by setInteger: 2.5 stores 2, and
      // 40000.0 fails for Smallint.
      setInteger(roundToInteger(value));
      return;
    case FieldKind::Currency:
      store(roundToInteger(value * 10000.0));
      return;
    case FieldKind::Fixed:
      // The value is multiplied by 10^scale and rounded half to even: 0.125 at scale 2 gives 12.5,
      // which stores 12.
      store(roundToInteger(value * static_cast<double>(powerOfTen(def().scale))));
      return;
    case FieldKind::Float:
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
      store(value);
      return;
    case FieldKind::String:
    case FieldKind::Memo:
      setString(text::FormatDouble(value));
      return;
    default:
      cannotAccessAs("Float");
  }
}

void Field::setCurrency(std::int64_t scaledBy10000) {
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      // The four decimals are divided out and the result rounded half to even: 25000 gives 2 and
      // 35000 gives 4, and setInteger then checks the range.
      setInteger(roundToInteger(static_cast<double>(scaledBy10000) / 10000.0));
      return;
    case FieldKind::Currency:
      store(scaledBy10000);
      return;
    case FieldKind::Fixed:
      store(rescale(scaledBy10000, 4, def().scale));
      return;
    case FieldKind::Float:
      store(static_cast<double>(scaledBy10000) / 10000.0);
      return;
    case FieldKind::String:
    case FieldKind::Memo:
      // Text gets all four decimals with a decimal comma, through setString so String truncation
      // applies.
      setString(text::FormatDecimal({scaledBy10000, 4}, text::Separator::kComma));
      return;
    default:
      cannotAccessAs("Currency");
  }
}

void Field::clear() {
  // Storing monostate makes the field null, the same as setString with empty text.
  store(Value{});
}

}  // namespace platform::dataset
