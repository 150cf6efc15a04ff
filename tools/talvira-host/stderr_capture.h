#pragma once
// What a call into the library writes to stderr, kept aside while the call runs. The library says a
// failed check only in its error box, which goes to stderr where no Qt application runs: kept aside,
// it tells this host that the 0 the call returned is no amount.

#include <string>

#include "platform/os/descriptor.h"

namespace talvira_host {

class StderrCapture {
 public:
  // From now on, what is written to descriptor 2 goes into a file in memory. Raises
  // std::runtime_error when that cannot be set up.
  StderrCapture();
  // Puts stderr back, if end() has not.
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts stderr back and returns what was written meanwhile.
  std::string end();

 private:
  platform::os::Descriptor saved_;
  platform::os::Descriptor memory_;
};

}  // namespace talvira_host
