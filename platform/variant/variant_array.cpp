/*
 * Implements multi-dimensional arrays as an ArrayData payload holding bounds, element type and one
 * flat vector of elements. Creation checks the element type and total count, then fills every slot
 * with the type's zero. Reads and writes map an index tuple to a vector position through Offset,
 * and a write copies the payload first while another value still counts it.
 */
#include "platform/variant/variant_array.h"

#include <vector>

#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"

namespace platform::variant {

namespace {

// Checked after each dimension: a running count of at most 2^28 times an extent below 2^33 cannot
// overflow int64.
constexpr std::int64_t kMaxElements = std::int64_t{1} << 28;

class ArrayData : public SharedPayload {
 public:
  ArrayData(std::vector<ArrayBound> bounds, VarType element_type)
      : bounds_(std::move(bounds)), element_type_(element_type) {}
  // The base starts afresh with a count of 0, as SharedPayload cannot be copied; each copied
  // element counts one more reference on its own payload.
  ArrayData(const ArrayData& o)
      : SharedPayload(), bounds_(o.bounds_), element_type_(o.element_type_), elements_(o.elements_) {}

  const std::vector<ArrayBound>& Bounds() const { return bounds_; }
  VarType ElementType() const { return element_type_; }
  std::vector<Variant>& Elements() { return elements_; }

  // Position of an element; the first index varies fastest.
  std::size_t Offset(std::span<const std::int32_t> indices) const {
    if (indices.size() != bounds_.size()) throw BadIndexError();
    std::size_t offset = 0, stride = 1;
    for (std::size_t k = 0; k < bounds_.size(); ++k) {
      const ArrayBound b = bounds_[k];
      if (indices[k] < b.low || indices[k] > b.high) throw BadIndexError();
      // Example: bounds 0..2 and 1..4, indices (2, 3): offset 2 * 1 + (3 - 1) * 3 = 8.
      offset += static_cast<std::size_t>(indices[k] - b.low) * stride;
      stride *= static_cast<std::size_t>(b.high - b.low + 1);
    }
    return offset;
  }

 private:
  std::vector<ArrayBound> bounds_;
  VarType element_type_;
  std::vector<Variant> elements_;
};

Variant ZeroOf(VarType element_type) {
  switch (element_type) {
    case varVariant:
      return Variant();
    case varString:
      return Variant::FromString("");
    default:
      // Other element types get Empty converted to them.
      return VarAsType(Variant(), element_type);
  }
}

bool ArraysHold(VarType t) {
  switch (t) {
    case varVariant:
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varString:
      return true;
    default:
      return false;
  }
}

const ArrayData& DataOf(const Variant& v) {
  if (!v.IsArray()) throw TypeCastError(v.Type(), varArray | varVariant);
  // The cast takes the shared payload of an array value to be an ArrayData.
  return *static_cast<const ArrayData*>(v.RawShared());
}

const ArrayBound& BoundOf(const Variant& v, int dimension) {
  const ArrayData& data = DataOf(v);
  if (dimension < 1 || dimension > static_cast<int>(data.Bounds().size())) throw BadIndexError();
  return data.Bounds()[static_cast<std::size_t>(dimension - 1)];
}

}  // namespace

Variant VarArrayCreate(std::span<const ArrayBound> bounds, VarType element_type) {
  if (!ArraysHold(element_type)) throw BadTypeError();
  if (bounds.empty()) throw ArrayCreateError();
  std::int64_t count = 1;
  for (const ArrayBound& b : bounds) {
    // 64-bit so that no pair of int32 bounds overflows; high = low - 1 gives 0, an empty
    // dimension.
    const std::int64_t extent = static_cast<std::int64_t>(b.high) - b.low + 1;
    if (extent < 0) throw ArrayCreateError();
    count *= extent;
    if (count > kMaxElements) throw ArrayCreateError();
  }
  auto* data = new ArrayData(std::vector<ArrayBound>(bounds.begin(), bounds.end()), element_type);
  // This reference is the one the result adopts; the result exists before the fill, so a throw
  // while filling still frees the payload.
  data->AddRef();
  Variant result = Variant::AdoptShared(static_cast<VarType>(varArray | element_type), data);
  data->Elements().assign(static_cast<std::size_t>(count), ZeroOf(element_type));
  return result;
}

Variant VarArrayOf(std::span<const Variant> elements) {
  // An empty span gives bounds 0..-1, one empty dimension.
  const ArrayBound bound{0, static_cast<std::int32_t>(elements.size()) - 1};
  Variant result = VarArrayCreate(std::span(&bound, 1), varVariant);
  auto* data = static_cast<ArrayData*>(result.RawShared());
  data->Elements().assign(elements.begin(), elements.end());
  return result;
}

int VarArrayDimCount(const Variant& array) {
  return array.IsArray() ? static_cast<int>(DataOf(array).Bounds().size()) : 0;
}

std::int32_t VarArrayLowBound(const Variant& array, int dimension) {
  return BoundOf(array, dimension).low;
}

std::int32_t VarArrayHighBound(const Variant& array, int dimension) {
  return BoundOf(array, dimension).high;
}

Variant VarArrayGet(const Variant& array, std::span<const std::int32_t> indices) {
  auto& data = const_cast<ArrayData&>(DataOf(array));
  return data.Elements()[data.Offset(indices)];
}

void VarArrayPut(Variant& array, const Variant& value, std::span<const std::int32_t> indices) {
  const ArrayData& shared = DataOf(array);
  const std::size_t offset = shared.Offset(indices);
  // Converted before the array can be replaced below, so a failed conversion leaves the array
  // untouched.
  Variant element = shared.ElementType() == varVariant ? value : VarAsType(value, shared.ElementType());
  if (shared.RefCount() != 1) {
    // Other values share these elements: this value gets its own before the write.
    auto* copy = new ArrayData(shared);
    copy->AddRef();
    // The assignment drops this value's reference to the shared data, which the other holders
    // keep; offset stays valid since the copy has the same bounds.
    array = Variant::AdoptShared(array.Type(), copy);
  }
  static_cast<ArrayData*>(array.RawShared())->Elements()[offset] = std::move(element);
}

}  // namespace platform::variant
