#include "platform/ui/field_validator.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/text/numbers.h"

namespace platform::ui {

using dataset::FieldKind;
namespace text = platform::text;

namespace {

bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// How many decimals the field keeps; -1: as many as typed (a double).
int decimalsOf(const dataset::FieldDef& def) {
  switch (def.kind) {
    case FieldKind::Currency:
      return 4;
    case FieldKind::Fixed:
      return def.scale;
    case FieldKind::Float:
      return -1;
    default:
      return 0;
  }
}

bool inRange(FieldKind kind, std::int64_t n) {
  switch (kind) {
    case FieldKind::Smallint:
      return n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max();
    case FieldKind::Integer:
      return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    default:
      return true;
  }
}

}  // namespace

FieldValidator::FieldValidator(const dataset::FieldDef& def, QObject* parent)
    : QValidator(parent), def_(def) {}

std::unique_ptr<FieldValidator> FieldValidator::forField(const dataset::FieldDef& def) {
  return dataset::isNumeric(def.kind) ? std::make_unique<FieldValidator>(def) : nullptr;
}

QValidator::State FieldValidator::validate(QString& input, int&) const {
  // An empty cell is a null value.
  if (input.isEmpty()) return Acceptable;
  const int decimals = decimalsOf(def_);
  const int size = static_cast<int>(input.size());
  auto isSign = [&](int i) {
    return i < size && (input[i] == QLatin1Char('+') || input[i] == QLatin1Char('-'));
  };
  auto digitsFrom = [&](int& i) {
    const int start = i;
    while (i < size && isDigit(input[i])) ++i;
    return i - start;
  };

  // [sign] digits [, digits], and for a double [e [sign] digits], as a double may be shown.
  int at = isSign(0) ? 1 : 0;
  const int digits = digitsFrom(at);
  int fraction = 0;
  if (at < size && input[at] == QLatin1Char(',')) {
    if (decimals == 0) return Invalid;
    ++at;
    fraction = digitsFrom(at);
    if (decimals > 0 && fraction > decimals) return Invalid;
  }
  bool exponentWaits = false;
  if (decimals < 0 && digits + fraction > 0 && at < size &&
      (input[at] == QLatin1Char('e') || input[at] == QLatin1Char('E'))) {
    ++at;
    if (isSign(at)) ++at;
    exponentWaits = digitsFrom(at) == 0;
  }
  if (at != size) return Invalid;
  // A sign, a comma or an exponent still waiting for its digits.
  if (digits + fraction == 0 || exponentWaits) return Intermediate;

  const std::string typed = input.toStdString();
  switch (def_.kind) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::LargeInt: {
      std::int64_t n = 0;
      const auto read = text::ParseInt64(typed, {text::Spaces::kNone, false}, &n);
      return read == text::ParseResult::kOk && inRange(def_.kind, n) ? Acceptable : Invalid;
    }
    case FieldKind::Currency:
    case FieldKind::Fixed: {
      std::int64_t n = 0;
      const auto read = text::ParseScaled(typed, decimals, text::Ties::kAwayFromZero, &n);
      return read == text::ParseResult::kOk ? Acceptable : Invalid;
    }
    default: {
      double d = 0;
      return text::ParseDouble(typed, &d) == text::ParseResult::kOk ? Acceptable : Invalid;
    }
  }
}

}  // namespace platform::ui
