/*
 * Releases a host object's handle when it is destroyed, and finds a published property by name in
 * any case, searching the class first and then each ancestor, nearest first.
 */
#include "interpreter/script_object.h"

#include "interpreter/object_handles.h"
#include "interpreter/same_identifier.h"

namespace interpreter {

ScriptObject::~ScriptObject() {
  RetireObjectHandle(handle_);
}

const PublishedProperty* FindPublishedProperty(const ScriptClassInfo* cls, std::string_view name) {
  for (; cls != nullptr; cls = cls->Parent)
    for (const PublishedProperty& p : cls->Properties)
      if (SameIdentifier(p.Name, name)) return &p;
  return nullptr;
}

}  // namespace interpreter
