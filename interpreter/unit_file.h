#pragma once
// Reading the file of a used unit. Only a plain name is read, from the current folder: a name that
// holds a path separator, "..", a drive or a control character is refused without touching the
// file system.

#include <string>
#include <string_view>

namespace interpreter {

// True for a name that names a file directly in the current folder.
bool IsPlainUnitFileName(std::string_view name);

// The file name of a unit: the name itself when it has an extension, else the name with ".pas".
std::string UnitFileName(std::string_view unit_name);

// Reads the unit's file as lines, each followed by CR LF (line breaks CR, LF or CR LF). False when
// the name is not plain or no such file exists (nor a regular file within kScriptFileLimit).
bool ReadUnitFile(std::string_view unit_name, std::string& text);

}  // namespace interpreter
