#pragma once
// How the kestrum process ends. From PrepareProcessEnd on, every end goes one way, EndProcess: the
// program has said its last words; the data module's connections roll back what is not committed
// and detach, so that the database's locks are free at once for every other process, and the
// database client ends, taking the engine's files that no process uses any more out of its lock
// folder (an end that leaves this out leaves them there, one more for every process); then _exit
// with the status, never through exit handlers (the database engine's can spin on a full disk, throw
// once a library closed their files, and hold the locks meanwhile). The release has kReleaseBound,
// after which the process ends all the same, and a stop during it ends it at once. Only the main
// thread releases; an end on another thread (8) leaves the release out.
//
// cause                                | who ends the process          | status    | what is said, where
// -------------------------------------+-------------------------------+-----------+-----------------------
// tag work done                        | main, EndProcess              | 0,3,4,5   | what the runs said
// tag work failed, or stopped          | main, EndProcess              | 1         | the error on stderr (1),
//                                      |                               |           | LogErro, run log
// editors closed; stopped              | main, EndProcess              | 0; 1      | nothing
// set-up before the database opens (2) | main, EndProcess              | 1         | a line on stderr;
//                                      |                               |           | LogErro but (7)
// settings, key or database unusable,  | main, EndProcess              | 1         | a line on stderr (1),
// with a tag (the editors open anyway) |                               |           | LogErro
// a stop while the connections attach  | the signal thread, at once    | 1         | stderr and LogErro
// a stop during EndProcess             | the signal thread, at once    | the end's | nothing more
// the release outlasts kReleaseBound   | the end's watchdog thread     | the end's | nothing more
// exit() during the tag work (3)       | exit handler, EndProcess (8)  | 1         | stderr and LogErro
// exit() elsewhere                     | exit handler, EndProcess (8)  | exit's    | nothing
// a fault in a library's load or in    | the library call,             | 1         | tag work: stderr and
// its look-up (4)                      | EndProcess                    |           | LogErro; editors: a box
// std::terminate                       | terminate handler,            | 1 (5)     | the exception on stderr
//                                      | EndProcess (8)                |           |
// a second stop signal                 | the signal's default action   | 128 + sig | nothing (6)
// _exit() in a library                 | the library                   | its own   | nothing (6)
//
// (1) a box on a display. (2) a file size limit the engine cannot live with, no display for the
// editors, a stop while the display is probed. (3) a library; Xlib, once a library closed the
// display's descriptor. (4) the system loader's lock stays held by the abandoned work: a later load
// on another thread would wait for it for ever. (5) the end's during one. (6) the database rolls the
// run back by itself. (7) no display for the editors, a stop while the display is probed. (8) on
// the thread that called it, a library's own too: there the main thread may be using the
// connections, or waiting for that thread, so the end leaves the release out (6).

#include <chrono>

namespace configurator {

class TdmRegraNF;

// The statuses of the table, as the host reads them.
enum ExitStatus : int {
  kDone = 0,            // every tag's values written, every run log complete; the editors closed
  kFailed = 1,          // a tag's work failed or was stopped (its run wrote nothing), or no start
  kRunLogMissing = 3,   // values written, but a run log could not be written in full
  kDecisionFailed = 4,  // values written after a decision failed with nobody to read its box
  kNothingDone = 5,     // a tag did nothing (see TdmRegraNF::tagsWithoutWork)
};

constexpr std::chrono::milliseconds kReleaseBound{2000};

// Main, first thing after the standard descriptors: an exit from anywhere, std::terminate and a
// library that faults in the loader end through EndProcess from now on.
void PrepareProcessEnd();

// The data module whose connections EndProcess releases and whose LogErro entries name it: set at
// its creation, null when it goes.
void SetEndsDataModule(TdmRegraNF* module);

// The tag work runs from TagWorkBegins, once its connections have attached (the exit handler is
// registered once more then, to come before those the engine registered while attaching), until
// TagWorkEnded. Meanwhile an exit is the work's failed end.
void TagWorkBegins();
void TagWorkEnded();

[[noreturn]] void EndProcess(int status);

}  // namespace configurator
