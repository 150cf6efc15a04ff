#include "configurator/rules/unattended_prompts.h"

#include "support/event_log.h"

namespace configurator {

void UnattendedPrompts::decisionFailed(const DecisionFailure& failure) {
  ++failedDecisions_;
  platform::ui::showOnStderr(failure.box);
  if (!logged_.insert(failure.box.text).second) return;
  // The error's message has a line of its own after the box's words; the log gives the box's line
  // breaks its own.
  support::GravaLogErro(failure.form, "\r\n\r\n" + failure.aviso, false, "",
                        support::LoggedError{failure.errorClass, failure.errorMessage});
}

bool UnattendedPrompts::confirmExport(const platform::ui::MessageBox& question) {
  return platform::ui::showOnStderr(question) == platform::ui::Answer::Yes;
}

}  // namespace configurator
