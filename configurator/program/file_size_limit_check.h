#pragma once
// A file size limit (ulimit -f) below what the embedded database engine needs for its lock and
// monitor files kills the process with SIGBUS at the first attach, with nothing said and nothing
// logged. It is checked at start, before anything touches the engine.

#include "support/settings.h"

namespace configurator {

// True when the limit lets the engine work, or when the settings name no database that the
// embedded engine opens. Otherwise says so in one line on stderr and in an entry in LogErro.txt,
// and returns false: the program must end before it attaches.
bool FileSizeLimitFitsTheEngine(const support::DatabaseSettings& settings);

}  // namespace configurator
