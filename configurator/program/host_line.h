#pragma once
// kestrum's own lines for the host that started it: each on stderr, in the terminal's encoding,
// after "kestrum: ", written so that a stop ends a wait for a reader that takes nothing.

#include <string>

namespace configurator {

// `text` is Windows-1252, without the line break.
void SayToHost(const std::string& text);

}  // namespace configurator
