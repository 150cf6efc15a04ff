#include "configurator/program/host_line.h"

#include "platform/os/stderr_writer.h"
#include "platform/text/encoding.h"

namespace configurator {

void SayToHost(const std::string& text) {
  platform::os::WriteToStderr(platform::text::ForTerminal("kestrum: " + text + "\n"));
}

}  // namespace configurator
