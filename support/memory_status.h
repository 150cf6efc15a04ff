#pragma once
// The machine's memory figures as the operating system reports them, in bytes.

#include <cstdint>

namespace support {

struct MemoryStatus {
  std::int64_t availablePhysical = 0;  // memory a program can still get without swapping
  std::int64_t totalPageFile = 0;      // size of the swap space
  std::int64_t availablePageFile = 0;  // free swap space
  std::int64_t totalVirtual = 0;       // user address space of this process
  std::int64_t availableVirtual = 0;   // part of it not yet mapped
};

// Figures that cannot be read are 0.
MemoryStatus readMemoryStatus();

}  // namespace support
