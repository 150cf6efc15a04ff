#pragma once
// Host objects and class references as scripts see them.
//
// A value of the object kind holds a handle into the table of live objects (object_handles.h), never
// the object's address: a value whose object was freed finds nothing instead of freed memory. A
// value of the class kind holds a const ScriptClassInfo*. The registry matches members registered
// for a class against an object by walking the object's class chain: a class "fits" when it is the
// object's class or an ancestor.
//
// A class describes itself: its name, its parent and the properties it publishes, each with its
// type kind and the routines that read and write it on an object of the class.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/variant/shared_payload.h"

namespace interpreter {

class ScriptObject;

// A method reference: code and the instance it runs on (an event property's value).
struct TMethodRef {
  void* Code = nullptr;
  ScriptObject* Data = nullptr;
};

// Kinds of a published property's type.
enum class PropertyKind : std::uint8_t {
  Integer,
  Char,
  WideChar,
  Enumeration,
  Float,
  ShortString,
  LongString,
  WideString,
  Set,
  Class,
  Interface,
  Method,  // an event
  Variant,
  Int64,
};

// What a property's routines exchange: the field that belongs to the property's kind.
struct PropertyValue {
  std::int64_t Ordinal = 0;  // integer, character, enumeration, set bits
  double Float = 0;
  std::string Text;
  ScriptObject* Object = nullptr;
  platform::variant::Ref<platform::variant::SharedPayload> Interface;
  TMethodRef Method;
};

struct PublishedProperty;
using PropertyGetter = PropertyValue (*)(const ScriptObject& object, const PublishedProperty& property);
using PropertySetter = void (*)(ScriptObject& object, const PublishedProperty& property,
                                const PropertyValue& value);

// A name that a form file may write for a property's value: an enumeration's value (its ordinal),
// a set's element (its bit number), a named integer.
struct PropertyIdent {
  std::string_view Name;
  std::int64_t Value = 0;
};

// A published property. A property without a getter cannot be read, one without a setter cannot be
// written; the lookup then goes on as for an unknown name.
struct PublishedProperty {
  std::string_view Name;
  PropertyKind Kind = PropertyKind::Integer;
  std::string_view TypeName;  // "Boolean" reads as a Boolean; an event's type names its event type
  PropertyGetter Get = nullptr;
  PropertySetter Set = nullptr;
  std::span<const PropertyIdent> Idents = {};
};

// The run-time class of a host object. One static instance per class.
struct ScriptClassInfo {
  std::string_view Name;
  const ScriptClassInfo* Parent = nullptr;  // nullptr at the root
  std::span<const PublishedProperty> Properties = {};
};

// True when `cls` is `ancestor` or descends from it; false when either is null.
inline bool InheritsFrom(const ScriptClassInfo* cls, const ScriptClassInfo* ancestor) {
  if (ancestor == nullptr) return false;
  for (; cls != nullptr; cls = cls->Parent)
    if (cls == ancestor) return true;
  return false;
}

// Number of ancestors above a class (0 for a root class).
inline int ClassDepth(const ScriptClassInfo* cls) {
  int depth = 0;
  if (cls == nullptr) return -1;
  for (cls = cls->Parent; cls != nullptr; cls = cls->Parent) ++depth;
  return depth;
}

// The published property of that name (any case) of the class or, failing that, of its nearest
// ancestor that publishes one; null when none does.
const PublishedProperty* FindPublishedProperty(const ScriptClassInfo* cls, std::string_view name);

// Base of every object a script can hold a reference to: host objects, and registry entries such
// as a source unit reached by its name.
class ScriptObject {
 public:
  ScriptObject() = default;
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;
  // Values that still refer to the object find nothing from now on.
  virtual ~ScriptObject();

  virtual const ScriptClassInfo* ClassInfo() const = 0;

  // "Free" in a script: frees the object and returns true when scripts may free it (a script form,
  // an object the host made for the script); returns false, freeing nothing, for any other object
  // (a registry entry, an object its host owns).
  virtual bool FreeByScript() { return false; }

 private:
  friend std::uint64_t HandleOfObject(ScriptObject* object);
  std::uint64_t handle_ = 0;  // given when the object first becomes a value
};

}  // namespace interpreter
