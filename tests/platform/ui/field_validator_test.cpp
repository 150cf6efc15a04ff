// What a numeric grid cell takes as it is typed, text by text.

#include "platform/ui/field_validator.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using dataset::FieldDef;
using dataset::FieldKind;

// One typed text, the field it is typed into and the state the validator must give it.
struct Typed {
  FieldDef field;
  const char* text;
  QValidator::State state;
};

constexpr auto Ok = QValidator::Acceptable;
constexpr auto Wait = QValidator::Intermediate;  // a sign, comma or exponent still waiting for digits
constexpr auto No = QValidator::Invalid;

const FieldDef kSmallint{"n", FieldKind::Smallint};
const FieldDef kInteger{"n", FieldKind::Integer};
const FieldDef kLargeInt{"n", FieldKind::LargeInt};
const FieldDef kCurrency{"n", FieldKind::Currency};
// The last number is the count of digits after the comma: with 2, "1,23" is taken and "1,234" is
// not; with 0, even a bare comma is refused.
const FieldDef kFixed2{"n", FieldKind::Fixed, 0, 2};
const FieldDef kFixed0{"n", FieldKind::Fixed, 0, 0};
const FieldDef kFloat{"n", FieldKind::Float};

// An empty text is taken as null. The comma is the decimal separator and a point is refused. Each
// kind is tested at the edge of its range, for example 2147483647 against 2147483648 for Integer.
// Currency allows four decimals up to 922337203685477,5807.
const Typed kCases[] = {
    {kInteger, "", Ok},  // null
    {kInteger, "12", Ok},
    {kInteger, "-12", Ok},
    {kInteger, "+7", Ok},
    {kInteger, "-", Wait},
    {kInteger, "1a", No},
    {kInteger, "a", No},
    {kInteger, "1,5", No},
    {kInteger, "1.5", No},
    {kInteger, " 1", No},
    {kInteger, "$10", No},
    {kInteger, "2147483647", Ok},
    {kInteger, "-2147483648", Ok},
    {kInteger, "2147483648", No},
    {kSmallint, "32767", Ok},
    {kSmallint, "32768", No},
    {kLargeInt, "9223372036854775807", Ok},
    {kLargeInt, "9223372036854775808", No},
    {kCurrency, "12,3456", Ok},
    {kCurrency, "12,34567", No},
    {kCurrency, "12,", Ok},
    {kCurrency, ",5", Ok},
    {kCurrency, "-,", Wait},
    {kCurrency, "1.5", No},
    {kCurrency, "1,2,3", No},
    {kCurrency, "1E2", No},
    {kCurrency, "922337203685477,5807", Ok},
    {kCurrency, "922337203685478", No},
    {kFixed2, "1,23", Ok},
    {kFixed2, "1,234", No},
    {kFixed0, "10", Ok},
    {kFixed0, "1,", No},
    {kFloat, "1,5", Ok},
    {kFloat, "1,25E-7", Ok},
    {kFloat, "1E", Wait},
    {kFloat, "1E-", Wait},
    {kFloat, "E5", No},
    {kFloat, "1E400", No},
};

// Each case gets a new validator, so no state carries over from one case to the next.
TEST(FieldValidator, TakesWhatTheFieldCanHold) {
  for (const Typed& c : kCases) {
    SCOPED_TRACE(std::string(dataset::kindName(c.field.kind)) + " \"" + c.text + "\"");
    auto validator = FieldValidator::forField(c.field);
    ASSERT_NE(validator, nullptr);
    QString text = QString::fromLatin1(c.text);
    // The cursor sits after the last character, as it does once the text has been typed.
    int position = static_cast<int>(text.size());
    EXPECT_EQ(validator->validate(text, position), c.state);
  }
}

// Kinds that are not numeric get no validator at all, whatever size they are given.
TEST(FieldValidator, TextsAndDatesAreNotNumbers) {
  for (FieldKind kind : {FieldKind::String, FieldKind::Memo, FieldKind::Date, FieldKind::Blob})
    EXPECT_EQ(FieldValidator::forField({"t", kind, 10}), nullptr) << dataset::kindName(kind);
}

}  // namespace
}  // namespace platform::ui
