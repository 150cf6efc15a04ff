#pragma once
// The embedded engine's server mode for this process.
//
// The system's default mode opens a database file for one process alone: a second process that
// opens the same file through its own embedded engine fails with "Database already opened with
// engine instance, incompatible with current". In the shared mode every process opens the file and
// they coordinate through the lock files in the engine's lock folder (FIREBIRD_LOCK, by default one
// for the whole machine), so processes on one file must see the same lock folder.

#include <string>

namespace platform::db {

// Points this process's embedded engine at a configuration folder of its own, `folder`, made (or
// brought up to date) here: it takes every setting and file of the engine's configuration and only
// changes the server mode to the shared one. Nothing outside `folder` changes; other programs and
// the server keep their mode. Call it before the first database is opened: the engine reads its
// configuration once. Returns false, leaving the engine as it is, when the folder cannot be made;
// `why` (when given) then says what failed.
bool useSharedEmbeddedEngine(const std::string& folder, std::string* why = nullptr);

}  // namespace platform::db
