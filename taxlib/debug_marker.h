#pragma once

namespace talvira {

// True when the file "dbgQX.par" exists in the folder of the executable of the process that
// loaded the library, as a regular file (or a link to one). Only its existence counts.
bool DebugMarkerExists();

}  // namespace talvira
