/*
 * Implements assignment and conversion of interpreter values, and the packing of objects, classes,
 * pointers and sets into custom-kind Variants. Assignment routes a record through its instance's
 * CopyFieldsInto and refuses arrays. Conversion gives Empty and Null a per-type zero value and
 * hands the rest to the platform's VarAsType. Objects are stored as handles from the object table,
 * so a freed object reads back as null. Class and pointer values carry the raw address.
 */
#include "interpreter/values.h"

#include <string>

#include "interpreter/error_table.h"
#include "interpreter/object_handles.h"
#include "interpreter/script_error.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/variant_array.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Empty and Null stored under a declared type.
Variant ZeroValue(const Variant& source, VarType code) {
  // Smallint, Integer and Byte all get Byte 0, and the real and date kinds get Currency 0. The
  // stored kind differs from the declared code.
  switch (code) {
    case pv::varSmallint:
    case pv::varInteger:
    case pv::varByte:
      return Variant::FromByte(0);
    case pv::varSingle:
    case pv::varDouble:
    case pv::varCurrency:
    case pv::varDate:
      return Variant::FromCurrency(pv::Currency());
    case pv::varOleStr:
    case pv::varString:
      return Variant::FromString({});
    case pv::varBoolean:
      return Variant::FromBoolean(false);
    case pv::varVariant:
      return Variant::Null();
    default:
      // Other codes convert the Empty or Null value itself through VarAsType.
      return pv::VarAsType(source, code);
  }
}

bool IsEmptyOrNull(const Variant& v) {
  return v.IsEmpty() || v.IsNull();
}

// Record and array values; only these two custom kinds hold a counted instance.
bool IsStructured(const Variant& v) {
  // Word-kind custom values fail this test and are copied like plain values.
  return v.IsCustom() && v.RawShared() != nullptr;
}

void AssignStructured(Variant& dest, const Variant& source) {
  if (IsArrayKindValue(source)) RaiseNotImplemented(ArrayToArrayAssignmentText);
  // The record layer writes source's fields into the record dest already holds, so dest keeps its
  // own instance.
  static_cast<const ScriptRecordInstance*>(source.RawShared())->CopyFieldsInto(dest);
}

}  // namespace

void AssignValue(Variant& dest, const Variant& source) {
  if (IsStructured(source)) {
    AssignStructured(dest, source);
    return;
  }
  dest = source;
}

// The move overload still copies fields for a record source; only other values are moved.
void AssignValue(Variant& dest, Variant&& source) {
  if (IsStructured(source)) {
    AssignStructured(dest, source);
    return;
  }
  dest = std::move(source);
}

Variant ConvertForAssignment(const Variant& source, VarType code) {
  if (IsEmptyOrNull(source)) return ZeroValue(source, code);
  // Code varEmpty keeps any value that is neither Empty nor Null, without conversion.
  if (code == pv::varEmpty) return source;
  // An array value's payload is its instance, which no other type can read.
  if (IsArrayKindValue(source)) throw pv::TypeCastError(source.Type(), code);
  return pv::VarAsType(source, code);
}

Variant ConvertToType(const Variant& source, VarType code) {
  if (IsEmptyOrNull(source)) return ZeroValue(source, code);
  // Example: Boolean true to varInteger gives ShortInt 1 rather than an Integer.
  if (code == pv::varInteger && source.Type() == pv::varBoolean)
    return Variant::FromShortInt(source.RawBoolean() ? 1 : 0);
  return pv::VarAsType(source, code);
}

int TypeSize(VarType code) {
  switch (code) {
    case pv::varEmpty:
    case pv::varOleStr:
    case pv::varDispatch:
    case pv::varVariant:
    case pv::varUnknown:
      return 16;
    case pv::varSmallint:
      return 2;
    case pv::varInteger:
      return 4;
    case pv::varDouble:
    case pv::varDate:
      return 8;
    case pv::varByte:
      return 1;
    default:
      // An object reference is stored as the address itself, so it takes a pointer's width.
      return code == ObjectKindCode() ? static_cast<int>(sizeof(ScriptObject*)) : 0;
  }
}

void RaiseNotImplemented(std::string_view text) {
  std::string argument(text);
  argument += ' ';
  argument += NotImplementedText;
  RaiseInterpreterError(errc::InternalError, -1, std::move(argument));
}

void ObjectToValue(ScriptObject* object, Variant& value) {
  value = Variant::FromCustomWord(ObjectKindCode(), HandleOfObject(object));
}

ScriptObject* ObjectOfValue(const Variant& value) {
  return ObjectOfHandle(value.PayloadWord());
}

bool IsFreedObjectValue(const Variant& value) {
  // A non-zero handle whose object the table no longer finds marks an object as freed. Handle 0 is
  // nil and never counts as freed.
  return value.Type() == ObjectKindCode() && value.PayloadWord() != 0 && ObjectOfValue(value) == nullptr;
}

ScriptObject* LiveObjectOfValue(const Variant& value) {
  ScriptObject* object = ObjectOfValue(value);
  // Nil returns null without error; only a handle whose object is gone raises.
  if (object == nullptr && value.PayloadWord() != 0)
    RaiseInterpreterError(errc::RecordObjectOrClassRequired, -1);
  return object;
}

void ClassToValue(const ScriptClassInfo* class_ref, Variant& value) {
  value = Variant::FromCustomWord(ClassKindCode(), reinterpret_cast<std::uintptr_t>(class_ref));
}

void PointerToValue(const void* pointer, Variant& value) {
  value = Variant::FromCustomWord(PointerKindCode(), reinterpret_cast<std::uintptr_t>(pointer));
}

void SetToValue(std::uint32_t mask, Variant& value) {
  value = Variant::FromCustomWord(SetKindCode(), mask);
}

std::uint32_t SetOfValue(const Variant& value) {
  // A value that is not a variant array carries the mask in its payload word, cut to 32 bits.
  if (!value.IsArray()) return static_cast<std::uint32_t>(value.PayloadWord());
  std::uint32_t mask = 0;
  const std::int32_t low = pv::VarArrayLowBound(value, 1);
  const std::int32_t high = pv::VarArrayHighBound(value, 1);
  for (std::int32_t i = low; i <= high; ++i) {
    const std::int32_t index[] = {i};
    // Each element sets bit (element & 31). Example: elements 1, 3 and 33 set bits 1 and 3, giving
    // mask 2 | 8 = 10.
    mask |= 1u << (pv::ToInteger(pv::VarArrayGet(value, index)) & 31);
  }
  return mask;
}

}  // namespace interpreter
