#include "platform/dataset/field.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/number_text.h"
#include "platform/db/value_text.h"

namespace platform::dataset {
namespace {

bool isNull(const Value& v) {
  return std::holds_alternative<std::monostate>(v);
}

std::int64_t powerOfTen(int n) {
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Days since 30/12/1899 <-> civil date (proleptic Gregorian).
constexpr long kDaysFrom1899To1970 = 25569;

long daysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468 + kDaysFrom1899To1970;
}

void civilFromDays(long days, long& y, unsigned& m, unsigned& d) {
  long z = days - kDaysFrom1899To1970 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool readNumber(std::string_view text, std::size_t& i, int maxDigits, long& out) {
  std::size_t start = i;
  out = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && static_cast<int>(i - start) < maxDigits)
    out = out * 10 + (text[i++] - '0');
  return i > start;
}

bool parseDate(std::string_view text, std::size_t& i, double& days) {
  long d, m, y;
  if (!readNumber(text, i, 2, d) || i >= text.size() || text[i++] != '/') return false;
  if (!readNumber(text, i, 2, m) || i >= text.size() || text[i++] != '/') return false;
  if (!readNumber(text, i, 4, y)) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  const long serial = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  long cy;
  unsigned cm, cd;
  civilFromDays(serial, cy, cm, cd);
  if (cm != static_cast<unsigned>(m)) return false;  // 31/02 and the like
  days = static_cast<double>(serial);
  return true;
}

bool parseTime(std::string_view text, std::size_t& i, double& fraction) {
  long h, n, s = 0;
  if (!readNumber(text, i, 2, h) || i >= text.size() || text[i++] != ':') return false;
  if (!readNumber(text, i, 2, n)) return false;
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (!readNumber(text, i, 2, s)) return false;
  }
  if (h > 23 || n > 59 || s > 59) return false;
  fraction = static_cast<double>(h * 3600 + n * 60 + s) / 86400.0;
  return true;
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
  return "Unknown";
}

std::string formatDateTime(double days, FieldKind kind) {
  const double wholeDays = std::floor(days);
  long seconds = std::lround((days - wholeDays) * 86400.0);
  long serial = static_cast<long>(wholeDays);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++serial;
  }
  char date[32];
  char time[48];
  long y;
  unsigned m, d;
  civilFromDays(serial, y, m, d);
  std::snprintf(date, sizeof date, "%02u/%02u/%04ld", d, m, y);
  std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  switch (kind) {
    case FieldKind::Date:
      return date;
    case FieldKind::Time:
      return time;
    default:
      return seconds == 0 ? std::string(date) : std::string(date) + " " + time;
  }
}

bool parseDateTime(std::string_view text, FieldKind kind, double& days) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double date = 0, fraction = 0;
  if (kind == FieldKind::Time) {
    if (!parseTime(text, i, fraction)) return false;
  } else {
    if (!parseDate(text, i, date)) return false;
    if (kind == FieldKind::DateTime && i < text.size() && text[i] == ' ') {
      std::size_t j = i;
      while (j < text.size() && text[j] == ' ') ++j;
      if (j < text.size()) {
        i = j;
        if (!parseTime(text, i, fraction)) return false;
      }
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  days = date + fraction;
  return true;
}

const FieldDef& Field::def() const {
  return owner_->fieldDefs()[static_cast<std::size_t>(index_)];
}

const Value& Field::value() const {
  return owner_->readValue(index_);
}

void Field::store(Value value) {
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
  if (dataset::isNull(v)) return {};
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      return std::to_string(std::get<std::int64_t>(v));
    case FieldKind::Currency:
      return formatScaledFixed(std::get<std::int64_t>(v), 4, 2);
    case FieldKind::Fixed:
      return platform::db::decimalToText({std::get<std::int64_t>(v), def().scale});
    case FieldKind::Float:
      return platform::db::doubleToText(std::get<double>(v));
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
      return formatDateTime(std::get<double>(v), kind());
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
      return roundToInteger(asFloat());
    case FieldKind::String:
    case FieldKind::Memo: {
      const std::string text = asString();
      auto n = parseIntegerText(text);
      if (!n) throw ConversionError("'" + text + "' is not a valid integer value");
      return *n;
    }
    default:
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
      return dataset::isNull(v) ? 0.0 : static_cast<double>(std::get<std::int64_t>(v)) / 10000.0;
    case FieldKind::Fixed:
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
      const std::string text = asString();
      auto d = parseFloatText(text);
      if (!d) throw ConversionError("'" + text + "' is not a valid floating point value");
      return *d;
    }
    default:
      cannotAccessAs("Float");
  }
}

std::int64_t Field::asCurrency() const {
  const Value& v = value();
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
      return dataset::isNull(v) ? 0 : rescale(std::get<std::int64_t>(v), 0, 4);
    case FieldKind::Currency:
      return dataset::isNull(v) ? 0 : std::get<std::int64_t>(v);
    case FieldKind::Fixed:
      return dataset::isNull(v) ? 0 : rescale(std::get<std::int64_t>(v), def().scale, 4);
    case FieldKind::Float:
      return dataset::isNull(v) ? 0 : roundToInteger(std::get<double>(v) * 10000.0);
    case FieldKind::String:
    case FieldKind::Memo: {
      const std::string text = asString();
      auto c = parseScaledText(text, 4);
      if (!c) throw ConversionError("'" + text + "' is not a valid floating point value");
      return *c;
    }
    default:
      cannotAccessAs("Currency");
  }
}

void Field::setString(std::string_view text) {
  if (text.empty()) {
    store(Value{});
    return;
  }
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
      auto n = parseIntegerText(text);
      if (!n) throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
      setInteger(*n);
      return;
    }
    case FieldKind::Currency:
    case FieldKind::Fixed: {
      auto n = parseScaledText(text, kind() == FieldKind::Currency ? 4 : def().scale);
      if (!n) throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
      store(*n);
      return;
    }
    case FieldKind::Float: {
      auto d = parseFloatText(text);
      if (!d) throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
      store(*d);
      return;
    }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
      double days = 0;
      if (!parseDateTime(text, kind(), days)) {
        const char* what = kind() == FieldKind::Date   ? "date"
                           : kind() == FieldKind::Time ? "time"
                                                       : "date and time";
        throw ConversionError("'" + std::string(text) + "' is not a valid " + what);
      }
      store(days);
      return;
    }
    case FieldKind::String:
      if (size() > 0 && text.size() > static_cast<std::size_t>(size()))
        text = text.substr(0, static_cast<std::size_t>(size()));
      store(std::string(text));
      return;
    case FieldKind::Memo:
    case FieldKind::Blob:
      store(std::string(text));
      return;
  }
}

void Field::setInteger(std::int64_t value) {
  switch (kind()) {
    case FieldKind::Smallint:
    case FieldKind::Integer: {
      const std::int64_t low =
          kind() == FieldKind::Smallint ? -32768 : std::numeric_limits<std::int32_t>::min();
      const std::int64_t high =
          kind() == FieldKind::Smallint ? 32767 : std::numeric_limits<std::int32_t>::max();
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
      setInteger(roundToInteger(value));
      return;
    case FieldKind::Currency:
      store(roundToInteger(value * 10000.0));
      return;
    case FieldKind::Fixed:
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
      setString(platform::db::doubleToText(value));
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
      setString(platform::db::decimalToText({scaledBy10000, 4}));
      return;
    default:
      cannotAccessAs("Currency");
  }
}

void Field::clear() {
  store(Value{});
}

}  // namespace platform::dataset
