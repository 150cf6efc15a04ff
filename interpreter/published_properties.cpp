/*
 * Reads and writes an object's published properties by name, translating between the property's
 * stored form (ordinal, float, text, object or interface) and script variants. Both directions
 * look the property up in the object's class info. They return false for a missing property, a
 * missing accessor, or a Method, Variant or Int64 kind. A value that cannot be converted throws a
 * type-cast error instead.
 */
#include "interpreter/published_properties.h"

#include <string>

#include "interpreter/same_identifier.h"
#include "interpreter/script_object.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/var_types.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Used by both the getter and the setter, so the three excluded kinds are neither read nor written
// here.
bool IsReadableKind(PropertyKind kind) {
  return kind != PropertyKind::Method && kind != PropertyKind::Variant && kind != PropertyKind::Int64;
}

// Interface and automation values hold their object shared.
pv::Ref<pv::SharedPayload> InterfaceOfValue(const Variant& value) {
  // Only unknown and dispatch variants carry an interface; empty and Null give none, and every
  // other type throws.
  if (value.Type() == pv::varUnknown || value.Type() == pv::varDispatch)
    return pv::Ref<pv::SharedPayload>(value.RawShared());
  if (value.IsEmpty() || value.IsNull()) return nullptr;
  throw pv::TypeCastError(value.Type(), pv::varUnknown);
}

// nil, Null and no value write no object; any other value that is not an object cannot become one.
ScriptObject* ObjectForProperty(const Variant& value) {
  if (value.Type() == ObjectKindCode()) return LiveObjectOfValue(value);
  // A nil pointer value also writes no object, but a non-nil pointer falls through to the
  // type-cast error.
  if (value.IsEmpty() || value.IsNull() ||
      (value.Type() == PointerKindCode() && PointerOfValue(value) == nullptr))
    return nullptr;
  throw pv::TypeCastError(value.Type(), ObjectKindCode());
}

// A set value or a variant array of elements gives its bits, a number its own; other payloads
// (a text's buffer, say) are no set.
std::uint32_t SetBitsForProperty(const Variant& value) {
  // Variant arrays go through SetOfValue just like set values.
  if (value.Type() == SetKindCode() || value.IsArray()) return SetOfValue(value);
  if (value.IsEmpty() || value.IsNull()) return 0;
  switch (value.Type()) {
    case pv::varSmallint:
    case pv::varInteger:
    case pv::varShortInt:
    case pv::varByte:
    case pv::varWord:
    case pv::varLongWord:
    case pv::varInt64:
      // A number is used as the bit mask itself; for example, 5 sets bits 0 and 2.
      return static_cast<std::uint32_t>(pv::ToInteger(value));
    default:
      // Floating-point numbers, texts and every other type throw rather than being converted.
      throw pv::TypeCastError(value.Type(), SetKindCode());
  }
}

}  // namespace

bool GetPublishedProperty(const ScriptObject& object, std::string_view name, Variant& value) {
  const PublishedProperty* p = FindPublishedProperty(object.ClassInfo(), name);
  if (p == nullptr || p->Get == nullptr || !IsReadableKind(p->Kind)) return false;
  const PropertyValue read = p->Get(object, *p);
  switch (p->Kind) {
    case PropertyKind::Integer:
    case PropertyKind::Enumeration:
      // A property whose type name is Boolean, compared ignoring case, reads as a boolean, and any
      // nonzero ordinal is true.
      if (SameIdentifier(p->TypeName, "Boolean")) {
        value = Variant::FromBoolean(read.Ordinal != 0);
      } else {
        value = Variant::FromInteger(static_cast<std::int32_t>(read.Ordinal));
      }
      return true;
    case PropertyKind::Char:
    case PropertyKind::WideChar:
      // Only the low byte of the ordinal is kept, so a wide character 0x0141 reads as 0x41.
      value = Variant::FromString(std::string(1, static_cast<char>(read.Ordinal & 0xFF)));
      return true;
    case PropertyKind::Float:
      value = Variant::FromDouble(read.Float);
      return true;
    case PropertyKind::ShortString:
    case PropertyKind::LongString:
    case PropertyKind::WideString:
      value = Variant::FromString(read.Text);
      return true;
    case PropertyKind::Set:
      SetToValue(static_cast<std::uint32_t>(read.Ordinal), value);
      return true;
    case PropertyKind::Class:
      ObjectToValue(read.Object, value);
      return true;
    case PropertyKind::Interface:
      value = Variant::FromUnknown(read.Interface);
      return true;
    default:
      return false;
  }
}

bool SetPublishedProperty(ScriptObject& object, std::string_view name, const Variant& value) {
  const PublishedProperty* p = FindPublishedProperty(object.ClassInfo(), name);
  if (p == nullptr || p->Set == nullptr || !IsReadableKind(p->Kind)) return false;
  PropertyValue written;
  switch (p->Kind) {
    case PropertyKind::Integer:
    case PropertyKind::Enumeration:
      // Booleans are written through the same integer conversion, since writing has no separate
      // case for the Boolean type name.
      written.Ordinal = pv::ToInteger(ConvertToType(value, pv::varInteger));
      break;
    case PropertyKind::Char:
    case PropertyKind::WideChar: {
      // An empty text has no first character: it writes character 0.
      const std::string text = pv::ToString(value);
      // Only the first byte of the text is written; for example, "abc" writes 'a'.
      written.Ordinal = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
      break;
    }
    case PropertyKind::Float:
      written.Float = pv::ToDouble(value);
      break;
    case PropertyKind::ShortString:
    case PropertyKind::LongString:
    case PropertyKind::WideString:
      written.Text = pv::ToString(value);
      break;
    case PropertyKind::Set:
      written.Ordinal = SetBitsForProperty(value);
      break;
    case PropertyKind::Class:
      written.Object = ObjectForProperty(value);
      break;
    case PropertyKind::Interface:
      written.Interface = InterfaceOfValue(value);
      break;
    default:
      return false;
  }
  // The setter runs only after the conversion has succeeded, so a conversion that throws leaves
  // the property unchanged.
  p->Set(object, *p, written);
  return true;
}

}  // namespace interpreter
