#pragma once
// What the embedded engine needs of the file system beside the database file itself: at the first
// attach it maps its lock file and its monitor file into memory and makes each as large as it must
// be. Under a file size limit (ulimit -f) below that, the engine touches pages the file could not
// grow to, and the process dies of SIGBUS with nothing said.

#include <cstdint>
#include <string>

namespace platform::db {

// The engine's own configuration folder: the one the environment names (FIREBIRD), else the
// installed one.
std::string EngineConfigurationFolder();

// The largest file the engine must be able to write: its lock file (LockMemSize in the engine's
// settings, 1 MiB unless set) or its monitor file (1 MiB), whichever is larger. The settings are
// those of the engine's configuration folder, includes followed, the first value of a key counting.
std::uint64_t EmbeddedEngineFileSizeNeed();

// Whether `attachName` (a name as firebirdAttachName gives it) opens the file with the embedded
// engine: a path or an alias, not "host:path" or a protocol's name.
bool IsEmbeddedAttach(const std::string& attachName);

}  // namespace platform::db
