#pragma once
// Writing a whole file so that a reader, or a crash, never meets it half written: the bytes go into a
// temporary file beside it, which is flushed to the disk and then takes the file's name at once.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform::os {

// Puts `bytes` in the place of the file `path`. A new file gets `mode`; a file that is there keeps
// its own. Raises std::system_error ("cannot write <path>: <why>") when it cannot be done; the
// file is then as it was.
void ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

// Makes the file `path` with `bytes` and `mode`, unless a file of that name is there: false then,
// and the file there is left as it is. Raises std::system_error as ReplaceFile does.
bool CreateFileOnce(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace platform::os
