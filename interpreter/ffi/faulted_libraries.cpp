#include "interpreter/ffi/faulted_libraries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "interpreter/library_calls.h"

namespace interpreter::ffi {

namespace {

struct FaultedFile {
  std::string path;
  std::optional<std::pair<dev_t, ino_t>> identity;  // none when the file could not be looked at
};

std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

std::mutex faulted_mutex;
std::vector<FaultedFile> faulted;
std::atomic<void (*)(int)> program_end{nullptr};
std::atomic<void (*)(const std::string&)> loader_fault_end{nullptr};

// Registered at the first fault, after the faulted library was loaded: exit runs it before the
// handlers registered earlier, the library's own among them, and before the libraries'
// destructors. The program's own end of its unfinished work, registered before the fault, would
// come too late: it comes first here.
void EndWithoutLibraryCode(int status, void*) {
  if (void (*end)(int) = program_end.load()) end(status);
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace

void MarkFaulted(const std::string& path, const std::string& error) {
  {
    std::lock_guard lock(faulted_mutex);
    if (faulted.empty()) on_exit(&EndWithoutLibraryCode, nullptr);
    faulted.push_back({path, IdentityOf(path)});
  }
  NoteLibraryFault(error);
}

void SetProgramEndAfterFault(void (*end)(int status)) {
  program_end = end;
}

void SetProgramEndAfterLoaderFault(void (*end)(const std::string& error)) {
  loader_fault_end = end;
}

void EndAfterLoaderFault(const std::string& error) {
  if (void (*end)(const std::string&) = loader_fault_end.load()) end(error);
}

bool HasFaulted(const std::string& path) {
  {
    std::lock_guard lock(faulted_mutex);
    if (faulted.empty()) return false;
  }
  const auto identity = IdentityOf(path);
  std::lock_guard lock(faulted_mutex);
  for (const FaultedFile& file : faulted)
    if (file.path == path || (identity && file.identity == identity)) return true;
  return false;
}

}  // namespace interpreter::ffi
