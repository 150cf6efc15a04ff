#pragma once
// How the process ends around the tag work when what ends it is not the program's own end.
//
// A library function that a rule calls may call exit itself. The process would end with the status
// that function gave, 0 included, and the host would take a run that wrote nothing (the database
// rolls the open transaction back by itself) for one that wrote everything. While the tag work
// runs, such an exit ends the process with status 1 instead, after one line on stderr and an entry
// in LogErro.txt. An _exit cannot be caught so: it ends the process with the status it gives.
//
// A library may also have broken what the database engine works on (closed the process's
// descriptors): the run fails and says so, and then the engine's own ending, as the process exits,
// ends it with std::terminate (status 134). After a failed tag work, such an end is the failed
// run's: status 1, with nothing more said.

#include "support/event_log.h"

namespace configurator {

// From now until unfinishedRunEnded, an exit is the failed end of the tag work; the entry in
// LogErro.txt is about `owner`.
void watchUnfinishedRun(const support::LoggedComponent& owner);

// The tag work has ended, and `failed` says whether it failed (it has been told then).
void unfinishedRunEnded(bool failed);

// The line on stderr and the entry's message.
extern const char* const kExitMidRunMessage;

}  // namespace configurator
