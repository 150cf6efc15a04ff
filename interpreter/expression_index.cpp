// Indexed access: a character of a string, an element of an array value or of a variant array, and
// the default indexed member of an object.

#include <array>

#include "interpreter/error_table.h"
#include "interpreter/range_check_error.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_arrays.h"
#include "interpreter/script_expression.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/variant_array.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// The number of indexes must equal the number of dimensions exactly.
void CheckIndexCount(const TScriptArgs& args, int dimensions) {
  if (args.ArgCount > dimensions) RaiseInterpreterError(errc::TooManyArrayBounds, -1);
  if (args.ArgCount < dimensions) RaiseInterpreterError(errc::NotEnoughArrayBounds, -1);
}

// The 1-based character index into a string, checked against its length.
std::size_t StringIndex(const TScriptArgs& args, std::size_t length) {
  // Strings are indexed from 1 with a single index. For "abc", index 1 gives "a" and index 3 gives
  // "c", while 0 or 4 raises a range-check error.
  if (args.ArgCount > 1) RaiseInterpreterError(errc::TooManyArrayBounds, -1);
  const std::int32_t index = pv::ToInteger(args.ArgValues[0]);
  if (index < 1 || static_cast<std::size_t>(index) > length) throw RangeCheckError();
  return static_cast<std::size_t>(index);
}

// Indexes of an array value, checked against the declared bounds of its instance.
std::array<std::int32_t, kMaxArrayDimensions> ArrayIndexes(const TScriptArrayRec& array,
                                                           const TScriptArgs& args) {
  CheckIndexCount(args, array.DimCount);
  // Zero-filled; only the first DimCount entries are used.
  std::array<std::int32_t, kMaxArrayDimensions> indexes{};
  for (int d = 0; d < array.DimCount; ++d) {
    indexes[d] = pv::ToInteger(args.ArgValues[d]);
    // Both bounds are inclusive, and each dimension is checked against its own declared bounds.
    if (indexes[d] < array.LowBounds[d] || indexes[d] > array.HighBounds[d])
      RaiseInterpreterError(errc::IndexOutOfBounds, -1);
  }
  return indexes;
}

// Indexes of a variant array, checked against its bounds.
std::array<std::int32_t, kScriptArgLimit> VariantArrayIndexes(const Variant& array, const TScriptArgs& args) {
  const int dimensions = pv::VarArrayDimCount(array);
  CheckIndexCount(args, dimensions);
  // Sized for the argument limit: after the count check, dimensions equals ArgCount, which cannot
  // exceed that limit.
  std::array<std::int32_t, kScriptArgLimit> indexes{};
  for (int d = 0; d < dimensions; ++d) {
    indexes[d] = pv::ToInteger(args.ArgValues[d]);
    // Dimensions are numbered from 1 when bounds are requested.
    if (indexes[d] < pv::VarArrayLowBound(array, d + 1) || indexes[d] > pv::VarArrayHighBound(array, d + 1))
      RaiseInterpreterError(errc::IndexOutOfBounds, -1);
  }
  return indexes;
}

bool IsObjectOrClass(const Variant& v) {
  return v.Type() == ObjectKindCode() || v.Type() == ClassKindCode();
}

}  // namespace

bool TScriptExpression::GetIndexedValue(const Variant& source, Variant& value, TScriptArgs& args) {
  // With no indexes this returns false and leaves the error to the caller.
  if (args.ArgCount == 0) return false;
  // Kinds are tried in this order: string, array value, object or class, variant array. Anything
  // else is an error.
  if (source.IsString()) {
    const std::string_view text = source.RawString();
    const std::size_t index = StringIndex(args, text.size());
    // The 1-based index is turned into a 0-based offset, so "abc"[2] takes the substring at offset
    // 1, which is "b".
    value = Variant::FromString(text.substr(index - 1, 1));
    return true;
  }
  if (IsArrayKindValue(source)) {
    const TScriptArrayRec& array = *ArrayOfValue(source);
    const auto indexes = ArrayIndexes(array, args);
    GetArrayElement(std::span(indexes.data(), static_cast<std::size_t>(array.DimCount)), array, value);
    return true;
  }
  if (IsObjectOrClass(source)) {
    // The interpreter's own adapter is asked first. The global adapter is asked only if it is a
    // different one and the first declined.
    return OwnAdapter->GetDefaultIndexedValue(this, source, value, args) ||
           (GlobalAdapterRef != OwnAdapter.get() &&
            GlobalAdapterRef->GetDefaultIndexedValue(this, source, value, args));
  }
  if (source.IsArray()) {
    const auto indexes = VariantArrayIndexes(source, args);
    // After the count check, ArgCount equals the array's dimension count, so the span covers every
    // index.
    value = pv::VarArrayGet(source, std::span(indexes.data(), static_cast<std::size_t>(args.ArgCount)));
    return true;
  }
  RaiseInterpreterError(errc::ArrayTypeRequired, CurrentPosition());
}

bool TScriptExpression::SetIndexedValue(Variant& target, const Variant& value, TScriptArgs& args) {
  if (args.ArgCount == 0) return false;
  if (target.IsString()) {
    const std::size_t index = StringIndex(args, target.RawString().size());
    // A value that is not a string is converted to text first, and only the first character of the
    // text is stored. Assigning "xyz" to s[2] of "abc" gives "axc".
    const std::string text = value.IsString() ? std::string(value.RawString()) : pv::ToString(value);
    // Writing nothing into a character is refused like a character outside the string.
    if (text.empty()) throw RangeCheckError();
    target.UniqueStringBuffer()[index - 1] = text[0];
    return true;
  }
  if (IsArrayKindValue(target)) {
    TScriptArrayRec& array = *ArrayOfValue(target);
    const auto indexes = ArrayIndexes(array, args);
    SetArrayElement(std::span(indexes.data(), static_cast<std::size_t>(array.DimCount)), value, array);
    return true;
  }
  if (IsObjectOrClass(target)) {
    // Returns false if neither adapter handles the default indexed member of the target.
    return OwnAdapter->SetDefaultIndexedValue(this, target, value, args) ||
           (GlobalAdapterRef != OwnAdapter.get() &&
            GlobalAdapterRef->SetDefaultIndexedValue(this, target, value, args));
  }
  if (target.IsArray()) {
    const auto indexes = VariantArrayIndexes(target, args);
    // Writes into the caller's variant array in place, at the same bounds-checked indexes used for
    // reading.
    pv::VarArrayPut(target, value, std::span(indexes.data(), static_cast<std::size_t>(args.ArgCount)));
    return true;
  }
  RaiseInterpreterError(errc::ArrayTypeRequired, CurrentPosition());
}

}  // namespace interpreter
