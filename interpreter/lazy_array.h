#pragma once
// A fixed array whose elements are constructed on first use and destroyed up to the highest one
// used. The interpreter's stacks hold 200 entries of which a small unit uses a handful, and a fresh
// interpreter is made for every formula: building and tearing down all of them would cost more than
// running the formula.

#include <cstddef>
#include <new>

namespace interpreter {

template <class T, std::size_t N>
class LazyArray {
 public:
  LazyArray() = default;
  LazyArray(const LazyArray&) = delete;
  LazyArray& operator=(const LazyArray&) = delete;
  ~LazyArray() {
    for (std::size_t i = 0; i < constructed_; ++i) Element(i)->~T();
  }

  // The element at `index` (below N), constructed with every element before it if need be.
  T& operator[](std::size_t index) {
    while (constructed_ <= index) {
      new (Element(constructed_)) T();
      ++constructed_;
    }
    return *Element(index);
  }

  static constexpr std::size_t size() { return N; }

 private:
  T* Element(std::size_t index) { return std::launder(reinterpret_cast<T*>(storage_ + index * sizeof(T))); }

  alignas(T) unsigned char storage_[N * sizeof(T)];
  std::size_t constructed_ = 0;
};

}  // namespace interpreter
