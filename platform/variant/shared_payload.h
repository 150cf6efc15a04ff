#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace platform::variant {

// Base of every object that values share by reference: record and array instances, variant arrays,
// automation objects. The count is intrusive so that a value stays one pointer wide; the object is
// deleted when the last holder lets go, so a shared instance is never freed twice.
class SharedPayload {
 public:
  SharedPayload() = default;
  SharedPayload(const SharedPayload&) = delete;
  SharedPayload& operator=(const SharedPayload&) = delete;
  virtual ~SharedPayload() = default;

  void AddRef() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Free(this);
  }
  std::int32_t RefCount() const noexcept { return refs_.load(std::memory_order_acquire); }

 private:
  // Deletes a payload whose last holder let go. A payload freed while another is being freed (an
  // array held by an array, nested a million deep) waits in a list and is deleted after it, so
  // freeing uses the same native stack at any depth.
  static void Free(const SharedPayload* payload) noexcept;

  mutable std::atomic<std::int32_t> refs_{0};
  mutable const SharedPayload* next_to_free_ = nullptr;
};

// Owning pointer to a SharedPayload (or a class derived from it).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace platform::variant
