#include "configurator/rules/unattended_prompts.h"

#include <utility>

#include "platform/text/encoding.h"
#include "support/event_log.h"

namespace configurator {

void UnattendedPrompts::decisionFailed(const DecisionFailure& failure) {
  ++failedDecisions_;
  if (++times_[failure.box.text] > 1) return;
  said_.push_back(failure.box);
  platform::ui::showOnStderr(failure.box);
  // The error's message has a line of its own after the box's words; the log gives the box's line
  // breaks its own.
  support::GravaLogErro(failure.form, "\r\n\r\n" + failure.aviso, false, "",
                        support::LoggedError{failure.errorClass, failure.errorMessage});
}

void UnattendedPrompts::tellRepeats() {
  for (platform::ui::MessageBox box : said_) {
    const int times = std::exchange(times_[box.text], 1);
    if (times < 2) continue;
    const std::string count = "(dada " + std::to_string(times) + " vezes nesta execu\xE7\xE3o) ";
    box.text = count + box.text;
    if (!box.terminalText.empty()) box.terminalText = platform::text::ForTerminal(count) + box.terminalText;
    platform::ui::showOnStderr(box);
  }
}

bool UnattendedPrompts::confirm(const platform::ui::MessageBox& question) {
  return platform::ui::showOnStderr(question) == platform::ui::Answer::Yes;
}

}  // namespace configurator
