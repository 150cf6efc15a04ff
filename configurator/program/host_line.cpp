/*
 * Both functions end in SayTypedToHost, which writes the prefix, the text and the line break in
 * one call, each piece in the terminal's encoding.
 */
#include "configurator/program/host_line.h"

#include "platform/os/stderr_writer.h"
#include "platform/text/encoding.h"

namespace configurator {

void SayToHost(const std::string& text) {
  SayTypedToHost(platform::text::ForTerminal(text));
}

void SayTypedToHost(const std::string& onTerminal) {
  platform::os::WriteToStderr(platform::text::ForTerminal("kestrum: ") + onTerminal +
                              platform::text::ForTerminal("\n"));
}

}  // namespace configurator
