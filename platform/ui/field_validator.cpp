#include "platform/ui/field_validator.h"

namespace platform::ui {

using dataset::FieldKind;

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

  return dataset::takesText(def_, input.toStdString()) ? Acceptable : Invalid;
}

}  // namespace platform::ui
