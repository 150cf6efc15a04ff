/*
 * Converts the field's stored value, a 64-bit integer, double, string or DateTime, into the type
 * asked for, with FieldType choosing how an integer or a DateTime reads. A Numeric field keeps an
 * unscaled integer with scale_ digits after the point, so 12345 at scale 2 means 123.45. Any other
 * held value gives an empty string, 0 or a default Decimal.
 */
#include "platform/db/value_field.h"

#include <cmath>
#include <limits>

#include "platform/text/numbers.h"

namespace platform::db {

namespace text = platform::text;

ValueField::ValueField(std::string name, FieldType type, int size, int scale)
    : name_(std::move(name)), type_(type), size_(size), scale_(scale) {}

std::string ValueField::asString() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    // Numeric text uses a comma separator, so 12345 at scale 2 becomes "123,45".
    if (type_ == FieldType::Numeric) return text::FormatDecimal({*i, scale_}, text::Separator::kComma);
    return std::to_string(*i);
  }
  if (auto* d = std::get_if<double>(&value_)) return text::FormatDouble(*d);
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  if (auto* t = std::get_if<DateTime>(&value_)) {
    switch (type_) {
      case FieldType::Date:
        return text::FormatDateTime(*t, text::DatePart::kDate);
      case FieldType::Time:
        return text::FormatDateTime(*t, text::DatePart::kTime);
      default:
        return text::FormatDateTime(*t, text::DatePart::kDateAndTime);
    }
  }
  return {};
}

std::int64_t ValueField::asInteger() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    std::int64_t whole = *i;
    // Rounds half away from zero: 12350 at scale 2 (123.50) gives 124, and -12350 gives -124.
    if (type_ == FieldType::Numeric) text::Rescale(*i, scale_, 0, text::Ties::kAwayFromZero, &whole);
    return whole;
  }
  if (auto* d = std::get_if<double>(&value_)) {
    std::int64_t whole = 0;
    // Halves round away from zero, so 2.5 gives 3. A value that RoundToInteger cannot round throws
    // DatabaseError.
    if (!text::RoundToInteger(*d, text::Ties::kAwayFromZero, &whole))
      throw DatabaseError("'" + text::FormatDouble(*d) + "' is not a valid integer value");
    return whole;
  }
  if (auto* s = std::get_if<std::string>(&value_)) return textToInteger(*s);
  // A DateTime gives its day count rounded to a whole day, with 1.5 days becoming 2.
  if (auto* t = std::get_if<DateTime>(&value_)) return std::llround(text::DaysOf(*t));
  return 0;
}

double ValueField::asDouble() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    if (type_ == FieldType::Numeric) return decimalToDouble({*i, scale_});
    return static_cast<double>(*i);
  }
  if (auto* d = std::get_if<double>(&value_)) return *d;
  if (auto* s = std::get_if<std::string>(&value_)) return textToDouble(*s);
  if (auto* t = std::get_if<DateTime>(&value_)) return text::DaysOf(*t);
  return 0;
}

Decimal ValueField::asDecimal() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    if (type_ == FieldType::Numeric) return {*i, scale_};
    return {*i, 0};
  }
  if (auto* d = std::get_if<double>(&value_)) return doubleToDecimal(*d);
  if (auto* s = std::get_if<std::string>(&value_)) return textToDecimal(*s);
  // A DateTime becomes its day count, fraction included, as a Decimal.
  if (auto* t = std::get_if<DateTime>(&value_)) return doubleToDecimal(text::DaysOf(*t));
  return {};
}

}  // namespace platform::db
