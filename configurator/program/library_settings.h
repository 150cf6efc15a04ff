#pragma once
// The libraries that rule texts may call with "external": the settings file's section
// "bibliotecas" names each one by the name rule texts declare (the key) and gives the absolute path
// of the file to load (the value). A library not named there is never loaded.

#include <string>

namespace configurator {

// Reads the section from "tarmelinconf.ini" in `folder` (ending with "/") into the interpreter's
// allow-list and lets the interpreter call those libraries. A path that is not absolute, or that
// names something other than a regular file (a pipe, a device, a folder), stops it with an error
// naming the key, before anything is allowed.
void allowConfiguredLibraries(const std::string& folder);

}  // namespace configurator
