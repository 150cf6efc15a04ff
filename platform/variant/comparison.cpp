#include <cmath>

#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/operations.h"
#include "platform/variant/value_groups.h"

namespace platform::variant {

namespace {

using detail::ExactInteger;
using detail::Group;
using detail::GroupOf;
using detail::MeetingGroup;

constexpr int kUnordered = 2;  // a NaN on one side: every comparison but "<>" is false

template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int OrderReal(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return kUnordered;
  return Order(a, b);
}

int OrderText(std::string_view a, std::string_view b) {
  // Byte by byte, Windows-1252 codes as unsigned; a text that is the start of another comes first.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Currency beside a Double: the Double rounded to four decimals, unless it lies beyond the range of
// Currency, where the answer is plain without converting.
int OrderCurrencyWith(const Variant& currency_side, const Variant& other, bool currency_left) {
  const Currency c = currency_side.RawCurrency();
  Currency o;
  if (other.Type() == varDouble || other.Type() == varSingle) {
    const double d = other.Type() == varSingle ? other.RawSingle() : other.RawDouble();
    if (std::isnan(d)) return kUnordered;
    if (!CurrencyFromDouble(d, &o)) return currency_left ? (d > 0 ? -1 : 1) : (d > 0 ? 1 : -1);
  } else {
    o = ToCurrency(other);
  }
  return currency_left ? Order(c, o) : Order(o, c);
}

int ThreeWay(const Variant& l, const Variant& r) {
  const VarType lt = l.Type(), rt = r.Type();
  if (lt == varInteger && rt == varInteger) return Order(l.RawInteger(), r.RawInteger());
  if (lt == varDouble && rt == varDouble) return OrderReal(l.RawDouble(), r.RawDouble());
  if (lt == varString && rt == varString) return OrderText(l.RawString(), r.RawString());

  Group gl = GroupOf(lt), gr = GroupOf(rt);
  if (gl == Group::kOther || gr == Group::kOther) throw InvalidOperationError();
  // Null equals only Null and comes before every other value.
  if (gl == Group::kNull || gr == Group::kNull) return gl == gr ? 0 : (gl == Group::kNull ? -1 : 1);
  if (gl == Group::kEmpty || gr == Group::kEmpty) {
    if (gl == gr) return 0;
    // Empty is the empty text beside a text, 0 beside anything else.
    if (gl == Group::kString) return OrderText(l.RawString(), {});
    if (gr == Group::kString) return OrderText({}, r.RawString());
    if (gl == Group::kEmpty) gl = Group::kInt;
    if (gr == Group::kEmpty) gr = Group::kInt;
  }
  switch (MeetingGroup(gl, gr)) {
    case Group::kInt:
    case Group::kInt64:
      return Order(ExactInteger(l), ExactInteger(r));
    case Group::kBoolean:
      return Order(ToBoolean(l) ? -1 : 0, ToBoolean(r) ? -1 : 0);
    case Group::kFloat:
      return OrderReal(ToDouble(l), ToDouble(r));
    case Group::kCurrency:
      if (gl == Group::kCurrency) return OrderCurrencyWith(l, r, true);
      return OrderCurrencyWith(r, l, false);
    case Group::kDate:
      return OrderReal(detail::ToDateDays(l), detail::ToDateDays(r));
    case Group::kString:
      return OrderText(l.RawString(), r.RawString());
    default:
      break;
  }
  throw InvalidOperationError();
}

}  // namespace

namespace detail {

bool GeneralCompare(ComparisonOperator op, const Variant& left, const Variant& right) {
  const int c = ThreeWay(left, right);
  if (c == kUnordered) return op == ComparisonOperator::kNotEqual;
  switch (op) {
    case ComparisonOperator::kEqual:
      return c == 0;
    case ComparisonOperator::kNotEqual:
      return c != 0;
    case ComparisonOperator::kLess:
      return c < 0;
    case ComparisonOperator::kLessEqual:
      return c <= 0;
    case ComparisonOperator::kGreater:
      return c > 0;
    case ComparisonOperator::kGreaterEqual:
      return c >= 0;
  }
  return false;
}

}  // namespace detail

Variant CompareValue(ComparisonOperator op, const Variant& left, const Variant& right) {
  return Variant::FromBoolean(Compare(op, left, right));
}

}  // namespace platform::variant
