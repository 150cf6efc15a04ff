#include "platform/db/value_field.h"

#include <cmath>
#include <limits>

namespace platform::db {

ValueField::ValueField(std::string name, FieldType type, int size, int scale)
    : name_(std::move(name)), type_(type), size_(size), scale_(scale) {}

std::string ValueField::asString() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    if (type_ == FieldType::Numeric) return decimalToText({*i, scale_});
    return std::to_string(*i);
  }
  if (auto* d = std::get_if<double>(&value_)) return doubleToText(*d);
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  if (auto* t = std::get_if<DateTime>(&value_)) {
    switch (type_) {
      case FieldType::Date:
        return dateToText(*t);
      case FieldType::Time:
        return timeToText(*t);
      default:
        return timestampToText(*t);
    }
  }
  return {};
}

std::int64_t ValueField::asInteger() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    if (type_ == FieldType::Numeric) return decimalToInteger({*i, scale_});
    return *i;
  }
  if (auto* d = std::get_if<double>(&value_)) {
    if (!(std::fabs(*d) < 9.2e18))
      throw DatabaseError("'" + doubleToText(*d) + "' is not a valid integer value");
    return std::llround(*d);
  }
  if (auto* s = std::get_if<std::string>(&value_)) return textToInteger(*s);
  if (auto* t = std::get_if<DateTime>(&value_)) return std::llround(dateTimeToDays(*t));
  return 0;
}

double ValueField::asDouble() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    if (type_ == FieldType::Numeric) return decimalToDouble({*i, scale_});
    return static_cast<double>(*i);
  }
  if (auto* d = std::get_if<double>(&value_)) return *d;
  if (auto* s = std::get_if<std::string>(&value_)) return textToDouble(*s);
  if (auto* t = std::get_if<DateTime>(&value_)) return dateTimeToDays(*t);
  return 0;
}

Decimal ValueField::asDecimal() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) {
    if (type_ == FieldType::Numeric) return {*i, scale_};
    return {*i, 0};
  }
  if (auto* d = std::get_if<double>(&value_)) return doubleToDecimal(*d);
  if (auto* s = std::get_if<std::string>(&value_)) return textToDecimal(*s);
  if (auto* t = std::get_if<DateTime>(&value_)) return doubleToDecimal(dateTimeToDays(*t));
  return {};
}

}  // namespace platform::db
