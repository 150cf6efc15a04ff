#pragma once

#include <cstdint>
#include <span>

#include "platform/variant/variant.h"

namespace platform::variant {

struct ArrayBound {
  std::int32_t low;
  std::int32_t high;  // high = low - 1 gives an empty dimension
};

// The platform's array of values: type code varArray | element type, one or more dimensions.
// Copies of an array value share the elements until one of them is written (copy on write), so an
// array behaves as a value of its own while copying stays cheap.
// Element types: varVariant (any value) or one of the kinds Smallint to Int64, Date, Boolean and String
// (any other raises BadTypeError); a value put into a typed array is first converted to its type. Fresh
// elements are Empty (varVariant), the empty String or the zero of the element type.
Variant VarArrayCreate(std::span<const ArrayBound> bounds, VarType element_type);
// One dimension from 0 to n - 1, element type varVariant, holding the given values in order.
Variant VarArrayOf(std::span<const Variant> elements);

// 0 for a value that is no array.
int VarArrayDimCount(const Variant& array);
// For a value that is no array the following raise a TypeCastError (value to array); a dimension
// outside 1 to the count raises BadIndexError.
std::int32_t VarArrayLowBound(const Variant& array, int dimension);   // dimension from 1
std::int32_t VarArrayHighBound(const Variant& array, int dimension);  // dimension from 1
// One index per dimension; an index outside its bounds or a wrong index count raises BadIndexError.
Variant VarArrayGet(const Variant& array, std::span<const std::int32_t> indices);
void VarArrayPut(Variant& array, const Variant& value, std::span<const std::int32_t> indices);

}  // namespace platform::variant
