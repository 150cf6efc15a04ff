// libFuzzer entry point of the interpreter (built by build.sh with clang, not part of CI).

#include <cstddef>
#include <cstdint>

#include "tests/interpreter/fuzz/fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  interpreter::fuzzing::FuzzOne(data, size);
  return 0;
}
