#include "support/memory_status.h"

#include <sys/resource.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "platform/os/regular_file.h"

namespace support {
namespace {

// A "Name:   123 kB" line of a /proc status file, in bytes. Such a file says it has size 0; it is
// read to its end all the same.
std::int64_t procValue(const char* file, const std::string& key) {
  constexpr std::size_t kProcFileLimit = 64 * 1024;
  std::istringstream in(platform::os::ReadRegularFile(file, kProcFileLimit).bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    std::int64_t value = 0;
    std::string unit;
    fields >> value >> unit;
    return unit == "kB" ? value * 1024 : value;
  }
  return 0;
}

// The size of the user part of the address space: the process's limit when one is set,
// otherwise what the architecture gives a process.
std::int64_t userAddressSpace() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return static_cast<std::int64_t>(limit.rlim_cur);
  const std::int64_t page = sysconf(_SC_PAGESIZE);
#if defined(__x86_64__)
  return (std::int64_t{1} << 47) - page;
#elif defined(__aarch64__)
  return (std::int64_t{1} << 48) - page;
#else
  return std::int64_t{3} << 30;
#endif
}

}  // namespace

MemoryStatus readMemoryStatus() {
  MemoryStatus status;
  status.availablePhysical = procValue("/proc/meminfo", "MemAvailable");
  status.totalPageFile = procValue("/proc/meminfo", "SwapTotal");
  status.availablePageFile = procValue("/proc/meminfo", "SwapFree");
  status.totalVirtual = userAddressSpace();
  status.availableVirtual = status.totalVirtual - procValue("/proc/self/status", "VmSize");
  return status;
}

}  // namespace support
