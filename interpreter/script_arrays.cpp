/*
 * Creates the interpreter's array instances and reads and writes their elements. Creation checks
 * the dimension count and bounds, counts the elements and picks a storage form from the element
 * type: variants for untyped elements, strings, object handles, or a raw byte block for numeric
 * types. Element access first turns the indexes into one element number, then goes through the
 * same storage switch. TScriptArrayDataType::InitValue ties this to data types by giving a value a
 * fresh instance.
 */
#include "interpreter/script_arrays.h"

#include <cstring>
#include <limits>

#include "interpreter/error_table.h"
#include "interpreter/nesting_limit.h"
#include "interpreter/script_error.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Largest storage one instance may reserve.
constexpr std::int64_t kMaxStorageBytes = std::numeric_limits<std::int32_t>::max();

// kNone means the element type has no storage here, so reads and writes do nothing.
enum class Storage { kNone, kValues, kStrings, kObjects, kBlock };

// The object kind code is a function result rather than a case label, so it is tested in the
// default branch.
Storage StorageOf(std::int32_t elem_type) {
  switch (elem_type) {
    case pv::varEmpty:
      return Storage::kValues;
    case pv::varString:
      return Storage::kStrings;
    case pv::varSmallint:
    case pv::varInteger:
    case pv::varDouble:
    case pv::varDate:
    case pv::varByte:
      return Storage::kBlock;
    default:
      return elem_type == ObjectKindCode() ? Storage::kObjects : Storage::kNone;
  }
}

// Count stays below 2^31 and element sizes are small, so the product cannot overflow int64.
void CheckStorage(std::int64_t count, std::int64_t bytes_per_element) {
  if (count * bytes_per_element > kMaxStorageBytes) RaiseInterpreterError(errc::InvalidArrayRange, -1);
}

// memcpy reads element n at offset n*sizeof(T) whatever the block's alignment; Store below writes
// the same way.
template <class T>
T Load(const std::byte* block, std::int32_t n) {
  T v;
  std::memcpy(&v, block + static_cast<std::size_t>(n) * sizeof(T), sizeof v);
  return v;
}
template <class T>
void Store(std::byte* block, std::int32_t n, T v) {
  std::memcpy(block + static_cast<std::size_t>(n) * sizeof(T), &v, sizeof v);
}

// Uses the instance's own bounds, so callers pass only the indexes.
std::int32_t ElementNumber(std::span<const std::int32_t> indexes, const TScriptArrayRec& a) {
  return ArrayElementIndex(a.DimCount, a.LowBounds, a.HighBounds, indexes);
}

}  // namespace

std::int32_t ArrayElementCount(std::int32_t dim_count, const TArrayBounds& low_bounds,
                               const TArrayBounds& high_bounds) {
  // Example: three dimensions each 0..9 give 10*10*10 = 1000.
  std::int64_t count = 1;
  for (std::int32_t k = 0; k < dim_count; ++k) {
    const std::int64_t extent = std::int64_t{high_bounds[k]} - low_bounds[k] + 1;
    // An empty dimension makes the whole array empty, e.g. bounds 0..-1 give 0.
    if (extent <= 0) return 0;
    count *= extent;  // both factors below 2^32 while count stays below 2^31
    if (count > std::numeric_limits<std::int32_t>::max()) RaiseInterpreterError(errc::InvalidArrayRange, -1);
  }
  return static_cast<std::int32_t>(count);
}

std::int32_t ArrayElementIndex(std::int32_t dim_count, const TArrayBounds& low_bounds,
                               const TArrayBounds& high_bounds, std::span<const std::int32_t> indexes) {
  // Fewer indexes than dimensions is an error, and indexes beyond dim_count are ignored.
  if (indexes.size() < static_cast<std::size_t>(dim_count))
    RaiseInterpreterError(errc::NotEnoughArrayBounds, -1);
  std::int64_t number = 0;
  std::int64_t stride = 1;
  // The first dimension varies fastest. Example: bounds 0..2 and 0..3 with indexes (1,2) give 1 +
  // 2*3 = 7.
  for (std::int32_t k = 0; k < dim_count; ++k) {
    const std::int32_t index = indexes[k];
    if (index < low_bounds[k] || index > high_bounds[k]) RaiseInterpreterError(errc::IndexOutOfBounds, -1);
    number += (std::int64_t{index} - low_bounds[k]) * stride;
    stride *= std::int64_t{high_bounds[k]} - low_bounds[k] + 1;
  }
  // Every index was inside its bounds, so the number is below the element count that creation
  // already limited to int32.
  return static_cast<std::int32_t>(number);
}

pv::Ref<TScriptArrayRec> CreateArrayInstance(std::int32_t dim_count, const TArrayBounds& low_bounds,
                                             const TArrayBounds& high_bounds,
                                             const ScriptDataTypeRef& elem_data_type,
                                             std::int32_t elem_type) {
  if (dim_count < 1 || dim_count > kMaxArrayDimensions)
    RaiseInterpreterError(errc::InvalidArrayDimension, -1);
  for (std::int32_t k = 0; k < dim_count; ++k) {
    if (high_bounds[k] >= low_bounds[k]) continue;
    // Reversed bounds are accepted only for one dimension, a low bound of 0 or a high bound of -1.
    // They then give zero elements.
    if (dim_count == 1 || low_bounds[k] == 0 || high_bounds[k] == -1) continue;
    RaiseInterpreterError(errc::InvalidArrayRange, -1);
  }
  // Elements of a type that contains this array would nest without end.
  NestingLimit nesting;

  auto a = pv::MakeRef<TScriptArrayRec>();
  a->DimCount = dim_count;
  a->LowBounds = low_bounds;
  a->HighBounds = high_bounds;
  a->ElemType = elem_type;
  a->ElemDataType = elem_data_type;
  // This can raise for more than 2^31-1 elements before any storage is reserved.
  a->ElemCount = ArrayElementCount(dim_count, low_bounds, high_bounds);
  const std::int32_t count = a->ElemCount;
  switch (StorageOf(elem_type)) {
    case Storage::kValues:
      // The nominal size of an untyped element, which the storage check below does not use.
      a->ElemSize = TypeSize(pv::varEmpty);
      CheckStorage(count, sizeof(Variant));
      a->Values.resize(static_cast<std::size_t>(count));
      // A data type such as a record or a nested array gives each element its initial value.
      // Without one the elements stay empty.
      if (elem_data_type)
        for (Variant& v : a->Values) elem_data_type->InitValue(v);
      break;
    case Storage::kStrings:
      CheckStorage(count, sizeof(std::string));
      a->Strings.resize(static_cast<std::size_t>(count));
      break;
    case Storage::kObjects:
      // A reference is a full pointer here, whatever the nominal element size says.
      a->ElemSize = TypeSize(static_cast<VarType>(elem_type));
      CheckStorage(count, sizeof(ScriptObject*));
      // Handle 0 is nil, so every element starts as nil.
      a->Objects.assign(static_cast<std::size_t>(count), 0);
      break;
    case Storage::kBlock:
      a->ElemSize = TypeSize(static_cast<VarType>(elem_type));
      CheckStorage(count, a->ElemSize);
      // An empty array gets no block. Access cannot reach it, because an empty dimension fails
      // every index check.
      if (count > 0)
        a->Block = std::make_unique<std::byte[]>(static_cast<std::size_t>(count) *
                                                 static_cast<std::size_t>(a->ElemSize));
      break;
    case Storage::kNone:
      break;
  }
  return a;
}

void ArrayToValue(pv::Ref<TScriptArrayRec> instance, Variant& value) {
  // The variant's shared payload takes over the instance.
  value = Variant::FromCustomShared(ArrayKindCode(), std::move(instance));
}

TScriptArrayRec* ArrayOfValue(const Variant& value) {
  // Null for values of another kind. The dynamic_cast also gives null when the payload is not an
  // array record.
  if (!IsArrayKindValue(value)) return nullptr;
  return dynamic_cast<TScriptArrayRec*>(value.RawShared());
}

void GetArrayElement(std::span<const std::int32_t> indexes, const TScriptArrayRec& a, Variant& value) {
  const std::int32_t n = ElementNumber(indexes, a);
  switch (StorageOf(a.ElemType)) {
    case Storage::kValues:
      CopyValue(value, a.Values[n]);
      return;
    case Storage::kStrings:
      value = Variant::FromString(a.Strings[n]);
      return;
    case Storage::kObjects:
      // The element's handle is wrapped as an object-kind value, so it names the same object as
      // before.
      value = Variant::FromCustomWord(ObjectKindCode(), a.Objects[n]);
      return;
    case Storage::kBlock:
      break;
    case Storage::kNone:
      return;  // no storage: the value stays as it was
  }
  const std::byte* block = a.Block.get();
  switch (a.ElemType) {
    case pv::varSmallint:
      value = Variant::FromSmallint(Load<std::int16_t>(block, n));
      break;
    case pv::varInteger:
      value = Variant::FromInteger(Load<std::int32_t>(block, n));
      break;
    case pv::varDouble:
      value = Variant::FromDouble(Load<double>(block, n));
      break;
    case pv::varDate:
      value = Variant::FromDate(Load<double>(block, n));
      break;
    case pv::varByte:
      value = Variant::FromByte(Load<std::uint8_t>(block, n));
      break;
    default:
      break;
  }
}

void SetArrayElement(std::span<const std::int32_t> indexes, const Variant& value, TScriptArrayRec& a) {
  const std::int32_t n = ElementNumber(indexes, a);
  switch (StorageOf(a.ElemType)) {
    case Storage::kValues:
      AssignValue(a.Values[n], value);
      return;
    case Storage::kStrings:
      a.Strings[n] = pv::ToString(value);
      return;
    case Storage::kObjects: {
      // Only an object value, nil or no value can become an element: any other payload read as an
      // object reference would point anywhere.
      std::uint64_t handle = 0;
      // An object value stores its handle. Empty, null and a nil pointer all store handle 0.
      if (value.Type() == ObjectKindCode()) {
        handle = value.PayloadWord();
      } else if (!(value.IsEmpty() || value.IsNull() ||
                   (value.Type() == PointerKindCode() && PointerOfValue(value) == nullptr))) {
        throw pv::TypeCastError(value.Type(), ObjectKindCode());
      }
      a.Objects[n] = handle;
      return;
    }
    case Storage::kBlock:
      break;
    case Storage::kNone:
      return;  // no storage: nothing is written
  }
  std::byte* block = a.Block.get();
  switch (a.ElemType) {
    case pv::varSmallint:
      // The integer conversion is narrowed by the cast.
      Store(block, n, static_cast<std::int16_t>(pv::ToInteger(value)));
      break;
    case pv::varInteger:
      Store(block, n, pv::ToInteger(value));
      break;
    case pv::varDouble:
    case pv::varDate:
      Store(block, n, pv::ToDouble(value));
      break;
    case pv::varByte:
      // The integer is reduced to 8 bits, e.g. 300 is stored as 44.
      Store(block, n, static_cast<std::uint8_t>(pv::ToInteger(value)));
      break;
    default:
      break;
  }
}

void TScriptArrayDataType::InitValue(Variant& value) const {
  // Each call builds a new instance from the stored description, so no two values share elements.
  ArrayToValue(CreateArrayInstance(dim_count_, low_bounds_, high_bounds_, elem_data_type_, elem_type_),
               value);
}

}  // namespace interpreter
