#pragma once
// A Field that holds the value of the current row, filled by a driver on every fetch. Both drivers
// decode a row into these, so every field type converts and shows itself the same way.

#include <cstdint>
#include <string>
#include <variant>

#include "platform/db/connection.h"
#include "platform/db/value_text.h"

namespace platform::db {

class ValueField : public Field {
 public:
  ValueField(std::string name, FieldType type, int size, int scale);

  const std::string& name() const override { return name_; }
  FieldType type() const override { return type_; }
  int size() const override { return size_; }
  int scale() const override { return scale_; }

  bool isNull() const override { return std::holds_alternative<std::monostate>(value_); }
  std::string asString() const override;
  std::int64_t asInteger() const override;
  double asDouble() const override;
  Decimal asDecimal() const override;

  // Setters used by the drivers. Integer and Numeric fields take setInteger (Numeric: the
  // unscaled value at the field's scale); Double fields setDouble; text, memo and blob setText.
  void setNull() { value_ = std::monostate{}; }
  void setInteger(std::int64_t v) { value_ = v; }
  void setDouble(double v) { value_ = v; }
  void setText(std::string v) { value_ = std::move(v); }
  void setDateTime(const DateTime& v) { value_ = v; }

 private:
  std::string name_;
  FieldType type_;
  int size_;
  int scale_;
  std::variant<std::monostate, std::int64_t, double, std::string, DateTime> value_;
};

}  // namespace platform::db
