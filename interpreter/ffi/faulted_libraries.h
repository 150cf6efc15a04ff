#pragma once
// The library files whose code faulted in this process. What a faulted library was doing is
// abandoned where it stood (its locks held, its data half changed), so none of its code may run
// again: it is never unloaded (that would run its destructors), a later call of any of its functions
// is refused before anything of it runs, and the process ends without running its code at exit.

#include <string>

namespace interpreter::ffi {

// Notes that the library file at `path` faulted, with the error its call raised (see
// interpreter::NoteLibraryFault). From the first fault on, an exit of the process runs the
// program's end (SetProgramEndAfterFault), then ends the process at once with the status the exit
// was given, once the standard streams are flushed: what would run at exit after that (the
// destructors of the faulted library among it) is left out.
void MarkFaulted(const std::string& path, const std::string& error);

// What an exit after a fault runs first, with the exit's status: the program's own end (it may end
// the process itself, and must run no library code). Null, the default: nothing.
void SetProgramEndAfterFault(void (*end)(int status));

// What a fault while the system's loader runs (a library's constructor as it is loaded, a resolver
// as a function is looked up) calls, with the fault's error, once the file is marked faulted: the
// loader's lock stays held by the abandoned work, and the next load or look-up on another thread
// would wait for it for ever. The program's end says so and ends the process. Null, the default:
// the fault is raised as any other, and the process goes on with the lock held.
void SetProgramEndAfterLoaderFault(void (*end)(const std::string& error));
// For the loader's guarded calls: runs that end, when there is one.
void EndAfterLoaderFault(const std::string& error);

// Whether the file at `path` faulted: under that name, or under another name of the same file.
bool HasFaulted(const std::string& path);

}  // namespace interpreter::ffi
