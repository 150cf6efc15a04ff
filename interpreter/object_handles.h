#pragma once
// The table of live objects behind object values. An object receives a handle when it first becomes
// a value and keeps it for its life; its destructor retires the handle, so a value that outlives its
// object finds nothing. A retired handle is never handed out again (each slot counts its uses).
// The table is process-wide and locked: objects may be made and freed on any thread.

#include <cstdint>

namespace interpreter {

class ScriptObject;

// 0 for no object.
std::uint64_t HandleOfObject(ScriptObject* object);
// The live object of a handle; null for 0 and for a handle whose object was freed.
ScriptObject* ObjectOfHandle(std::uint64_t handle);
// Called by the object's destructor.
void RetireObjectHandle(std::uint64_t handle);

}  // namespace interpreter
