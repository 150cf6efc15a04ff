#include "configurator/rules/unattended_prompts.h"

#include "support/event_log.h"

namespace configurator {

namespace {

// The box breaks its lines with bare carriage returns; the log's lines end with CR LF.
std::string withLogLineBreaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return out;
}

}  // namespace

void UnattendedPrompts::decisionFailed(const DecisionFailure& failure) {
  ++failedDecisions_;
  platform::ui::showOnStderr(failure.box);
  if (!logged_.insert(failure.box.text).second) return;
  // The error's message has a line of its own after the box's words.
  support::GravaLogErro(failure.form, "\r\n\r\n" + withLogLineBreaks(failure.aviso), false, "",
                        support::LoggedError{failure.errorClass, failure.errorMessage});
}

bool UnattendedPrompts::confirmExport(const platform::ui::MessageBox& question) {
  return platform::ui::showOnStderr(question) == platform::ui::Answer::Yes;
}

}  // namespace configurator
