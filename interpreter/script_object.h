#pragma once
// Host objects and class references as scripts see them.
//
// A value of the object kind holds a plain ScriptObject* (not owned); a value of the class kind holds
// a const ScriptClassInfo*. The registry matches members registered for a class against an object
// by walking the object's class chain: a class "fits" when it is the object's class or an ancestor.

#include <string_view>

namespace interpreter {

// The run-time class of a host object: its name and the class it descends from (nullptr at the
// root). One static instance per class.
struct ScriptClassInfo {
  std::string_view Name;
  const ScriptClassInfo* Parent = nullptr;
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

// Base of every object a script can hold a reference to: host objects, and registry entries such
// as a source unit reached by its name.
class ScriptObject {
 public:
  ScriptObject() = default;
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;
  virtual ~ScriptObject() = default;

  virtual const ScriptClassInfo* ClassInfo() const = 0;
};

}  // namespace interpreter
