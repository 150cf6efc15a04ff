#pragma once
// Array instances of script-declared array types, and the array data type.
//
// An array value holds a TScriptArrayRec: up to 10 dimensions, the first index varying fastest,
// elements stored by element kind. Copies of the value share the instance (counted); the last one
// to let go frees it with its elements, nested records and arrays included.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interpreter/data_type.h"
#include "interpreter/script_limits.h"
#include "interpreter/values.h"
#include "platform/variant/shared_payload.h"

namespace interpreter {

using TArrayBounds = std::array<std::int32_t, kMaxArrayDimensions>;

class TScriptArrayRec final : public platform::variant::SharedPayload {
 public:
  std::int32_t DimCount = 0;
  TArrayBounds LowBounds{};
  TArrayBounds HighBounds{};
  std::int32_t ElemType = 0;  // element type code
  ScriptDataTypeRef ElemDataType;
  std::int32_t ElemSize = 0;  // bytes per element; 0 for String elements and kinds without storage
  std::int32_t ElemCount = 0;

  // Storage by element kind: whole values (code 0), texts (String), object handles (object kind,
  // object_handles.h), or raw bytes (the numeric codes).
  std::vector<Variant> Values;
  std::vector<std::string> Strings;
  std::vector<std::uint64_t> Objects;
  std::unique_ptr<std::byte[]> Block;
};

// A new instance: 1 to 10 dimensions (error 174 otherwise); a dimension whose upper bound lies below
// its lower one is accepted only for one dimension, a lower bound 0 or an upper bound -1 (error 175
// otherwise) and leaves the array without elements. More elements than a 32-bit count holds, or
// more bytes than 2 GB, is error 175. Whole-value elements take the element data type's initial
// value.
platform::variant::Ref<TScriptArrayRec> CreateArrayInstance(std::int32_t dim_count,
                                                            const TArrayBounds& low_bounds,
                                                            const TArrayBounds& high_bounds,
                                                            const ScriptDataTypeRef& elem_data_type,
                                                            std::int32_t elem_type);

// Makes value an array value holding the instance.
void ArrayToValue(platform::variant::Ref<TScriptArrayRec> instance, Variant& value);
// The instance of an array value (kind checked), or null.
TScriptArrayRec* ArrayOfValue(const Variant& value);

// The product of the extents (upper - lower + 1); 0 when any extent is 0 or less. Error 175 when the
// product does not fit a 32-bit count.
std::int32_t ArrayElementCount(std::int32_t dim_count, const TArrayBounds& low_bounds,
                               const TArrayBounds& high_bounds);
// Element number of the first dim_count indexes, the first varying fastest. Each index is checked
// against its bounds (error 171); fewer indexes than dimensions is error 173.
std::int32_t ArrayElementIndex(std::int32_t dim_count, const TArrayBounds& low_bounds,
                               const TArrayBounds& high_bounds, std::span<const std::int32_t> indexes);

// Reads an element: whole values are copied (a nested record or array is shared); kinds without
// storage (Boolean among them) leave value as it was.
void GetArrayElement(std::span<const std::int32_t> indexes, const TScriptArrayRec& instance, Variant& value);
// Writes an element, converted to the element kind: a whole value by assignment (a record's fields
// are copied, an array is error 2); an object element takes an object value's reference, nil or an
// empty value as no object, and refuses any other value (the platform's conversion error).
void SetArrayElement(std::span<const std::int32_t> indexes, const Variant& value, TScriptArrayRec& instance);

// A variable of an array type starts with a new instance; its code is the array kind.
class TScriptArrayDataType final : public IScriptDataType {
 public:
  TScriptArrayDataType(const TArrayBounds& low_bounds, const TArrayBounds& high_bounds,
                       ScriptDataTypeRef elem_data_type, std::int32_t elem_type, std::int32_t dim_count)
      : low_bounds_(low_bounds),
        high_bounds_(high_bounds),
        dim_count_(dim_count),
        elem_type_(elem_type),
        elem_data_type_(std::move(elem_data_type)) {}
  void InitValue(Variant& value) const override;
  VarType TypeCode() const override { return ArrayKindCode(); }

 private:
  TArrayBounds low_bounds_;
  TArrayBounds high_bounds_;
  std::int32_t dim_count_;
  std::int32_t elem_type_;
  ScriptDataTypeRef elem_data_type_;
};

}  // namespace interpreter
