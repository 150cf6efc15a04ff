/*
 * Keeps one process-wide, fixed-size table of custom kinds. RegisterCustomKind fills the next slot
 * under a mutex and hands out codes in order from varFirstCustom. FindCustomKind reads without the
 * lock, relying on the count's release store to make each filled slot visible. The six interpreter
 * kinds each register on their first request through a function-local static, so their codes
 * depend on which kind is asked for first.
 */
#include "platform/variant/custom_kinds.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/variant/errors.h"

namespace platform::variant {

namespace {

// One slot per code of the custom range, both ends included.
constexpr std::size_t kCapacity = varLastCustom - varFirstCustom + 1;

// Entries are written once under the lock and published through the count, so lookups need no lock.
struct Registry {
  std::mutex lock;
  std::atomic<std::size_t> count{0};
  std::array<std::unique_ptr<CustomKindInfo>, kCapacity> kinds;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

VarType RegisterCustomKind(std::string_view name, PayloadKind payload) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  std::size_t n = r.count.load(std::memory_order_relaxed);
  // Once every code of the range is taken, any further registration fails with BadTypeError; no
  // code is ever reused.
  if (n == kCapacity) throw BadTypeError();
  auto code = static_cast<VarType>(varFirstCustom + n);
  r.kinds[n] = std::make_unique<CustomKindInfo>(CustomKindInfo{code, std::string(name), payload});
  // The count is raised only after the slot is filled, so a reader whose acquire load sees n + 1
  // also sees entry n.
  r.count.store(n + 1, std::memory_order_release);
  return code;
}

const CustomKindInfo* FindCustomKind(VarType code) {
  if (!IsCustomCode(code)) return nullptr;
  Registry& r = TheRegistry();
  std::size_t index = code - varFirstCustom;
  // A code inside the custom range that has not been handed out yet gives null, like a code
  // outside the range.
  if (index >= r.count.load(std::memory_order_acquire)) return nullptr;
  return r.kinds[index].get();
}

VarType RecordKindCode() {
  static const VarType code = RegisterCustomKind("Record", PayloadKind::kShared);
  return code;
}
VarType ObjectKindCode() {
  static const VarType code = RegisterCustomKind("Object", PayloadKind::kWord);
  return code;
}
VarType ClassKindCode() {
  static const VarType code = RegisterCustomKind("Class", PayloadKind::kWord);
  return code;
}
VarType PointerKindCode() {
  static const VarType code = RegisterCustomKind("Pointer", PayloadKind::kWord);
  return code;
}
VarType SetKindCode() {
  static const VarType code = RegisterCustomKind("Set", PayloadKind::kWord);
  return code;
}
VarType ArrayKindCode() {
  static const VarType code = RegisterCustomKind("Array", PayloadKind::kShared);
  return code;
}

}  // namespace platform::variant
