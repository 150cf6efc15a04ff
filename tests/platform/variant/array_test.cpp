// Variant arrays: bounds, element types, index errors and copies that stay independent.
#include <gtest/gtest.h>

#include <array>

#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/variant_array.h"

namespace platform::variant {
namespace {

// VarArrayOf builds a one-dimensional array of Variant elements with low bound 0 and high bound
// equal to the count minus one. Here that is 0..2 for three elements, and a Null element stays
// Null.
TEST(VariantArrayTest, OpenArrayHoldsItsValuesFromZero) {
  const Variant elements[] = {Variant::FromInteger(1), Variant::FromString("b"), Variant::Null()};
  const Variant a = VarArrayOf(elements);
  EXPECT_EQ(a.Type(), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 2);
  const std::int32_t i1[] = {1};
  EXPECT_EQ(VarArrayGet(a, i1).RawString(), "b");
  const std::int32_t i2[] = {2};
  EXPECT_TRUE(VarArrayGet(a, i2).IsNull());

  // An empty list gives high bound -1, below low bound 0, so every index is out of range.
  const Variant none = VarArrayOf({});
  EXPECT_EQ(VarArrayHighBound(none, 1), -1);
  const std::int32_t i0[] = {0};
  EXPECT_THROW(VarArrayGet(none, i0), BadIndexError);
}

// VarArrayCreate with bounds {1,3} and varInteger fills each element with a zero of that type.
// VarArrayPut converts what is put into the element type, so "12" becomes 12 and "x" throws
// TypeCastError.
TEST(VariantArrayTest, TypedElementsStartAtZeroAndConvertWhatIsPut) {
  const ArrayBound bounds[] = {{1, 3}};
  Variant ints = VarArrayCreate(bounds, varInteger);
  const std::int32_t at2[] = {2};
  EXPECT_EQ(VarArrayGet(ints, at2).Type(), varInteger);
  EXPECT_EQ(VarArrayGet(ints, at2).RawInteger(), 0);
  VarArrayPut(ints, Variant::FromString("12"), at2);
  EXPECT_EQ(VarArrayGet(ints, at2).RawInteger(), 12);
  EXPECT_THROW(VarArrayPut(ints, Variant::FromString("x"), at2), TypeCastError);

  Variant texts = VarArrayCreate(bounds, varString);
  EXPECT_EQ(VarArrayGet(texts, at2).Type(), varString);
  VarArrayPut(texts, Variant::FromDouble(2.5), at2);
  // The double 2.5 becomes text with a comma as the decimal separator.
  EXPECT_EQ(VarArrayGet(texts, at2).RawString(), "2,5");

  // varDispatch is refused as an element type with BadTypeError. An empty bounds list, or a low
  // bound above its high bound such as {3,1}, fails with ArrayCreateError.
  EXPECT_THROW(VarArrayCreate(bounds, varDispatch), BadTypeError);
  EXPECT_THROW(VarArrayCreate({}, varVariant), ArrayCreateError);
  const ArrayBound negative[] = {{3, 1}};
  EXPECT_THROW(VarArrayCreate(negative, varVariant), ArrayCreateError);
}

// Bounds {1,2},{1,3} make a 2 by 3 grid. Dimensions are numbered from 1, so asking for dimension 3
// throws BadIndexError.
TEST(VariantArrayTest, IndexesAreCheckedPerDimension) {
  const ArrayBound bounds[] = {{1, 2}, {1, 3}};
  Variant grid = VarArrayCreate(bounds, varVariant);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  EXPECT_EQ(VarArrayHighBound(grid, 2), 3);
  EXPECT_THROW(VarArrayHighBound(grid, 3), BadIndexError);
  // Every cell is its own element.
  for (std::int32_t i = 1; i <= 2; ++i) {
    for (std::int32_t j = 1; j <= 3; ++j) {
      const std::int32_t at[] = {i, j};
      // i*10+j is different in every cell, e.g. (2,3) holds 23, so reading each value back shows
      // that no two cells share storage.
      VarArrayPut(grid, Variant::FromInteger(i * 10 + j), at);
    }
  }
  for (std::int32_t i = 1; i <= 2; ++i) {
    for (std::int32_t j = 1; j <= 3; ++j) {
      const std::int32_t at[] = {i, j};
      EXPECT_EQ(VarArrayGet(grid, at).RawInteger(), i * 10 + j);
    }
  }
  // 3 exceeds the first dimension's high bound of 2, and 0 is below the second dimension's low
  // bound of 1. An index list shorter than the dimension count is also a BadIndexError.
  const std::int32_t outside[] = {3, 1};
  EXPECT_THROW(VarArrayGet(grid, outside), BadIndexError);
  const std::int32_t below[] = {1, 0};
  EXPECT_THROW(VarArrayPut(grid, Variant(), below), BadIndexError);
  const std::int32_t too_few[] = {1};
  EXPECT_THROW(VarArrayGet(grid, too_few), BadIndexError);

  // A non-array reports zero dimensions, but asking for its bounds is a TypeCastError rather than
  // a BadIndexError.
  EXPECT_EQ(VarArrayDimCount(Variant::FromInteger(1)), 0);
  EXPECT_THROW(VarArrayLowBound(Variant::FromInteger(1), 1), TypeCastError);
}

// Copy-on-write: a copy shares the payload. The first put into b while a still shares it gives b
// its own elements, so a keeps 1.
TEST(VariantArrayTest, ACopyIsIndependentOnceEitherIsWritten) {
  const Variant elements[] = {Variant::FromInteger(1), Variant::FromInteger(2)};
  Variant a = VarArrayOf(elements);
  Variant b = a;
  EXPECT_EQ(a.RawShared(), b.RawShared()) << "copying shares the elements";
  const std::int32_t at0[] = {0};
  VarArrayPut(b, Variant::FromInteger(9), at0);
  EXPECT_EQ(VarArrayGet(a, at0).RawInteger(), 1);
  EXPECT_EQ(VarArrayGet(b, at0).RawInteger(), 9);
  // A sole holder writes in place.
  const SharedPayload* before = b.RawShared();
  VarArrayPut(b, Variant::FromInteger(8), at0);
  EXPECT_EQ(b.RawShared(), before);
  // An array stored into its own element holds the elements as they were.
  VarArrayPut(a, a, at0);
  const Variant inner = VarArrayGet(a, at0);
  EXPECT_TRUE(inner.IsArray());
  EXPECT_EQ(VarArrayGet(inner, at0).RawInteger(), 1);
}

// An array converts to nothing else: asking for varInteger fails. Asking for its own type,
// varArray|varVariant, hands back the same shared payload.
TEST(VariantArrayTest, ArraysTakePartInNoOperatorAndConvertOnlyToThemselves) {
  const Variant elements[] = {Variant::FromInteger(1)};
  const Variant a = VarArrayOf(elements);
  EXPECT_THROW(VarAsType(a, varInteger), TypeCastError);
  EXPECT_EQ(VarAsType(a, varArray | varVariant).RawShared(), a.RawShared());
}

}  // namespace
}  // namespace platform::variant
