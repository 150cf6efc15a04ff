#pragma once
// Bounds the native recursion of making, copying and freeing nested records and arrays, so that a
// type that contains itself, or a chain of copies, ends in an interpreter error instead of
// exhausting the stack.

#include "interpreter/script_error.h"

namespace interpreter {

inline constexpr int kMaxInstanceNesting = 256;
inline constexpr std::int32_t kStackOverflowCode = 52;  // "Stack overflow"

class NestingLimit {
 public:
  NestingLimit() {
    if (depth_ >= kMaxInstanceNesting) RaiseInterpreterError(kStackOverflowCode, -1);
    ++depth_;
  }
  ~NestingLimit() { --depth_; }
  NestingLimit(const NestingLimit&) = delete;
  NestingLimit& operator=(const NestingLimit&) = delete;

 private:
  static inline thread_local int depth_ = 0;
};

}  // namespace interpreter
