#pragma once
// The three standard descriptors of a process that its starter may have closed (`2>&-`, a service
// without a terminal). A closed one is the first number the next open() hands out: a file opened
// later (the database engine's lock files, the database itself) would then take it, and every
// message meant for stderr would be written into that file.

namespace platform::os {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first thing in main,
// before anything opens a file. False when one could not be opened: the process must not go on.
bool OpenMissingStandardDescriptors() noexcept;

}  // namespace platform::os
