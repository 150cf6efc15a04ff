#pragma once
// A password handed to a tool in a file of its own, so that it shows neither on the command line
// nor in the process list.

#include <string>

namespace support {

// The first line of the file (without its CR LF or LF). Only a regular file (or a link to one) is
// read: a folder, a pipe or a device is no password file. Raises std::runtime_error "cannot read
// the password file <file>: <why>" otherwise.
std::string ReadPasswordFile(const std::string& file);

}  // namespace support
