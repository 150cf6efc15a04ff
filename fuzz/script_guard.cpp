#include "fuzz/script_guard.h"

#include <malloc.h>

#include <cstddef>
#include <memory>

#include "interpreter/script_fm.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUM_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUM_FUZZ_ASAN 1
#endif
#endif
#ifdef KESTRUM_FUZZ_ASAN
// The sanitizer runtime's count of heap bytes in use (gcc ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fuzz {

namespace {

constexpr std::size_t kMemoryBudget = std::size_t{64} << 20;

// The memory the process holds on its heap: the sanitizer's count where it runs, the C library's
// otherwise (the replay in the plain build).
std::size_t AllocatedBytes() {
#ifdef KESTRUM_FUZZ_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace

void LimitStatements(interpreter::TScriptFm& fm, long statements) {
  auto steps = std::make_shared<long>(0);
  fm.OnStatement = [steps, statements](interpreter::TScriptProgram&) {
    if (++*steps > statements || AllocatedBytes() > kMemoryBudget) throw StatementBudgetExceeded();
  };
}

}  // namespace fuzz
