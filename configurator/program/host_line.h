#pragma once
// kestrum's own lines for the host that started it: each on stderr, in the terminal's encoding,
// after "kestrum: ", written so that a stop ends a wait for a reader that takes nothing.

#include <string>

namespace configurator {

// `text` is Windows-1252, without the line break.
void SayToHost(const std::string& text);
// The same for a line that names what a person typed: `onTerminal` is already in the terminal's
// encoding.
void SayTypedToHost(const std::string& onTerminal);

}  // namespace configurator
