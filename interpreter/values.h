#pragma once
// Values of the interpreter: copying, clearing, assigning and converting them, and the interpreter's
// six custom kinds (record, object, class, pointer, set, array).
//
// Record and array values share their instance: a copy counts a reference and the last value to let
// go frees it, so an instance is never used after it was freed nor freed twice. Strings are shared
// the same way; numbers and Booleans live inside the value.

#include <cstdint>
#include <string_view>

#include "interpreter/script_object.h"
#include "platform/variant/custom_kinds.h"
#include "platform/variant/shared_payload.h"
#include "platform/variant/variant.h"

namespace interpreter {

using platform::variant::Variant;
using platform::variant::VarType;

using platform::variant::ArrayKindCode;
using platform::variant::ClassKindCode;
using platform::variant::ObjectKindCode;
using platform::variant::PointerKindCode;
using platform::variant::RecordKindCode;
using platform::variant::SetKindCode;

// Declared type code under which any value is stored as it is (besides 0).
inline constexpr VarType kAnyValueCode = platform::variant::varVariant;

// The instance a record value holds. Copying one record into another is the record layer's business.
class ScriptRecordInstance : public platform::variant::SharedPayload {
 public:
  // Copies this record's fields into the record that `dest` holds.
  virtual void CopyFieldsInto(Variant& dest) const = 0;
};

inline bool IsRecordValue(const Variant& v) {
  return v.Type() == RecordKindCode();
}
inline bool IsArrayKindValue(const Variant& v) {
  return v.Type() == ArrayKindCode();
}

// dest takes a copy of source; a record or array instance is shared, not duplicated.
inline void CopyValue(Variant& dest, const Variant& source) {
  dest = source;
}
// Lets go of what the value holds (the last reference frees a record or array instance); Empty after.
inline void ClearValue(Variant& value) {
  value.Clear();
}

// Stores source into dest: an array source is refused (error 2, "Array to array assignment not
// implemented"), a record source copies its fields into dest's record, anything else is copied.
void AssignValue(Variant& dest, const Variant& source);
void AssignValue(Variant& dest, Variant&& source);

// The value converted for storing under a declared type code. Empty and Null give the code's zero
// value; code 0 keeps the value; otherwise the platform's conversion. Array values do not convert.
Variant ConvertForAssignment(const Variant& source, VarType code);
// Zero value or the platform's conversion; a Boolean to code 3 gives ShortInt 1 or 0.
Variant ConvertToType(const Variant& source, VarType code);

// Bytes of one element of a simple type in array and record storage (a Variant, a number, an object
// reference); 0 for types stored otherwise.
int TypeSize(VarType code);

// Raises error 2 with "<text> not implemented", position unknown.
[[noreturn]] void RaiseNotImplemented(std::string_view text);

// Values of the word kinds. The value does not own what the word refers to.
void ObjectToValue(ScriptObject* object, Variant& value);
void ClassToValue(const ScriptClassInfo* class_ref, Variant& value);
void PointerToValue(const void* pointer, Variant& value);
void SetToValue(std::uint32_t mask, Variant& value);
// The live object of an object value; null for nil and for an object that was freed. Callers test
// the type code first.
ScriptObject* ObjectOfValue(const Variant& value);
// An object value whose object was freed.
bool IsFreedObjectValue(const Variant& value);
// The object of an object value; error 109 ("Record, object or class type required") when it was
// freed, null for nil.
ScriptObject* LiveObjectOfValue(const Variant& value);
// The payload words: for the class and pointer kinds the address itself, unchecked.
inline const ScriptClassInfo* ClassOfValue(const Variant& value) {
  return reinterpret_cast<const ScriptClassInfo*>(value.PayloadWord());
}
inline const void* PointerOfValue(const Variant& value) {
  return reinterpret_cast<const void*>(value.PayloadWord());
}
// Mask of a set: for a variant array, bit (element mod 32) of each element of its first dimension;
// for any other value its payload word.
std::uint32_t SetOfValue(const Variant& value);

}  // namespace interpreter
