// Every input the fuzzer found a fault with, and the seeds it starts from, run through the same
// path as the fuzzer: none may crash or raise a sanitizer report (the sanitizer build runs this).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/interpreter/fuzz/fuzz_one.h"

namespace {

namespace fs = std::filesystem;

int RunFolder(const char* name) {
  const fs::path folder = fs::path(FUZZ_INPUTS) / name;
  int count = 0;
  if (!fs::exists(folder)) return count;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() == ".gitkeep") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    interpreter::fuzzing::FuzzOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  return count;
}

TEST(FuzzInputs, SeedsAndRegressions) {
  EXPECT_GT(RunFolder("seeds"), 0);
  RunFolder("regressions");
}

}  // namespace
