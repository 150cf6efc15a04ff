/*
 * Helpers shared by the fuzz targets: Finding prints its text and aborts,
 * MakePathArgumentsAbsolute rewrites argv entries in place with strings kept in a static vector,
 * and MakeScratchFolder makes the process's one temporary folder and removes it at normal exit.
 */
#include "fuzz/fuzz_common.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void MakePathArgumentsAbsolute(int argc, char** argv) {
  static std::vector<std::string> kept;
  // Reserving argc entries keeps the vector from reallocating during this call, so the argv
  // pointers into short strings stay valid.
  kept.reserve(static_cast<std::size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string made;
    if (!arg.empty() && arg[0] != '-') {
      made = fs::absolute(arg).string();
    } else {
      for (const char* flag : {"-dict=", "-artifact_prefix=", "-exact_artifact_path="}) {
        const std::string prefix(flag);
        if (arg.rfind(prefix, 0) == 0 && arg.size() > prefix.size())
          made = prefix + fs::absolute(arg.substr(prefix.size())).string();
      }
    }
    if (made.empty()) continue;
    kept.push_back(made);
    argv[i] = kept.back().data();
  }
}

fs::path MakeScratchFolder(const std::string& prefix) {
  static fs::path scratch;
  // The single static path and its one atexit removal cover only one folder.
  if (!scratch.empty()) Finding("a second scratch folder");
  std::string name = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in name with the created folder's letters.
  if (mkdtemp(name.data()) == nullptr) Finding("no scratch folder");
  scratch = fs::absolute(name);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
  });
  return scratch;
}

}  // namespace fuzz
