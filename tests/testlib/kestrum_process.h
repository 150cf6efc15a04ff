#pragma once
// The configurator as a program for tests: the settings file with its key in a program folder, and
// kestrum run as a process from such a folder.

#include <memory>
#include <string>
#include <vector>

#include "tests/testlib/child_process.h"

namespace testlib {

// Writes "tarmelinconf.ini" (an embedded Firebird database: empty host) and the key file
// "tarmelinconf.key" into the folder.
void writeSettings(const std::string& folder, const std::string& databasePath,
                   const std::string& password = "masterkey");

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Copies the built kestrum into the folder and runs it there with the arguments, without a display,
// without the password key and a session's runtime folder in the environment, and with a UTF-8
// locale, as a person's terminal here. `wrapper` goes before the program, as for startKestrum.
ProcessResult runKestrum(const std::string& folder, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& wrapper = {});

// The same, started without waiting. `wrapper` goes before the program (for example a command that
// prepares the child's view of the files). `display` names a display for it (a value for DISPLAY);
// empty, it has none. The output is read by outputOf once it has ended.
std::unique_ptr<ChildProcess> startKestrum(const std::string& folder,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& wrapper = {},
                                           const std::string& display = "");
ProcessResult outputOf(const std::string& folder, int exitCode);

// How often `what` occurs in `text` (a message on stderr, a log).
int occurrences(const std::string& text, const std::string& what);

// The installed database engine's folder: its libraries, its plugins and its firebird.conf.
std::string installedEngineFolder();

// Makes `folder` (ending with "/") an engine folder for a child's FIREBIRD: the installed engine's
// files, linked, and a firebird.conf of its own that holds `settings`.
void writeEngineFolder(const std::string& folder, const std::string& settings);

// The embedded engine's lock folder "lock/" of the program folder, made, as a variable for the
// child's environment: what the run does to the engine's shared files touches no other process.
std::string ownLockFolder(const std::string& folder);
// A wrapper for startKestrum that gives the child that lock folder.
std::vector<std::string> ownLockFolderWrapper(const std::string& folder);

// A wrapper for startKestrum that mounts a disk of `size` (as mount's tmpfs takes it) on the folder
// `mounted` for the child alone, in a namespace of its own, copies `copied` (when given) into it
// with its holes kept (its pages not written yet take no room), and fills the rest. The database
// engine keeps its lock files apart ("lock/" of the program folder `folder`).
std::vector<std::string> fullDiskWrapper(const std::string& folder, const std::string& mounted,
                                         const std::string& size, const std::string& copied = "");
// The run log folder (regrasNF/LogNF of the program folder) on a full disk of one page.
std::vector<std::string> fullLogDiskWrapper(const std::string& folder);

}  // namespace testlib
