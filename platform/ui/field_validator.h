#pragma once
// What a grid cell of a numeric field takes as it is typed: a sign and digits, and a decimal comma
// with at most as many decimals as the field keeps, within the field's range. What the field could
// not hold is refused key by key, before anything reaches the field.

#include <QValidator>
#include <memory>

#include "platform/dataset/field.h"

namespace platform::ui {

class FieldValidator : public QValidator {
 public:
  FieldValidator(const dataset::FieldDef& def, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

  // A validator for the field's cell editor; null for a field whose text is not a number.
  static std::unique_ptr<FieldValidator> forField(const dataset::FieldDef& def);

 private:
  dataset::FieldDef def_;
};

}  // namespace platform::ui
