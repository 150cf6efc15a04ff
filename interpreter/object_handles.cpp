#include "interpreter/object_handles.h"

#include <mutex>
#include <vector>

#include "interpreter/script_object.h"

namespace interpreter {

namespace {

// A handle is the slot number plus one in its low 32 bits and the slot's use count in its high 32.
struct Slot {
  ScriptObject* object = nullptr;
  std::uint32_t use = 0;
};

struct ObjectTable {
  std::mutex lock;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free_slots;
};

ObjectTable& Table() {
  // Never destroyed: objects with static storage may retire their handles after the table's end.
  static auto* table = new ObjectTable;
  return *table;
}

std::uint64_t MakeHandle(std::uint32_t index, std::uint32_t use) {
  return (static_cast<std::uint64_t>(use) << 32) | (static_cast<std::uint64_t>(index) + 1);
}

}  // namespace

std::uint64_t HandleOfObject(ScriptObject* object) {
  if (object == nullptr) return 0;
  ObjectTable& table = Table();
  std::lock_guard guard(table.lock);
  if (object->handle_ != 0) return object->handle_;
  std::uint32_t index;
  if (!table.free_slots.empty()) {
    index = table.free_slots.back();
    table.free_slots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  Slot& slot = table.slots[index];
  slot.object = object;
  ++slot.use;
  object->handle_ = MakeHandle(index, slot.use);
  return object->handle_;
}

ScriptObject* ObjectOfHandle(std::uint64_t handle) {
  if (handle == 0) return nullptr;
  const auto index = static_cast<std::uint32_t>(handle) - 1;
  const auto use = static_cast<std::uint32_t>(handle >> 32);
  ObjectTable& table = Table();
  std::lock_guard guard(table.lock);
  if (index >= table.slots.size()) return nullptr;
  const Slot& slot = table.slots[index];
  return slot.use == use ? slot.object : nullptr;
}

void RetireObjectHandle(std::uint64_t handle) {
  if (handle == 0) return;
  const auto index = static_cast<std::uint32_t>(handle) - 1;
  ObjectTable& table = Table();
  std::lock_guard guard(table.lock);
  Slot& slot = table.slots[index];
  slot.object = nullptr;
  // The count moves on, so the retired handle never matches the slot's next object.
  ++slot.use;
  table.free_slots.push_back(index);
}

}  // namespace interpreter
