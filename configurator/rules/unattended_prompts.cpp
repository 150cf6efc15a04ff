#include "configurator/rules/unattended_prompts.h"

#include <utility>

#include "interpreter/user_break.h"
#include "platform/text/encoding.h"
#include "support/event_log.h"

namespace configurator {
namespace {

// The editor that ran a decision, as its entries name it.
class NamedForm : public support::LoggedComponent {
 public:
  NamedForm(std::string name, std::string className)
      : name_(std::move(name)), className_(std::move(className)) {}
  std::string componentName() const override { return name_; }
  std::string className() const override { return className_; }

 private:
  std::string name_, className_;
};

// One decision of one editor: its description and its condition as written. Two editors (products
// and services) have decisions of their own.
std::string decisionOf(const DecisionFailure& failure) {
  std::string key = failure.form ? failure.form->componentName() : std::string();
  key += '\0' + failure.descricao + '\0' + failure.regras;
  return key;
}

}  // namespace

void UnattendedPrompts::decisionFailed(const DecisionFailure& failure) {
  ++failedDecisions_;
  std::string decision = decisionOf(failure);
  if (++times_[decision] > 1) return;
  said_.push_back({std::move(decision), failure.form ? failure.form->componentName() : "",
                   failure.form ? failure.form->className() : "", failure.aviso, failure.box});
  platform::ui::showOnStderr(failure.box);
  // The error's message has a line of its own after the box's words; the log gives the box's line
  // breaks its own.
  support::GravaLogErro(failure.form, "\r\n\r\n" + failure.aviso, false, "",
                        support::LoggedError{failure.errorClass, failure.errorMessage});
}

void UnattendedPrompts::tellRepeats() {
  for (const Said& said : said_) {
    if (interpreter::UserBreakRequested()) return;
    const int times = times_[said.decision];
    if (times < 2) continue;
    const std::string count = "(dada " + std::to_string(times) + " vezes nesta execu\xE7\xE3o) ";
    platform::ui::MessageBox box = said.box;
    box.text = count + box.text;
    if (!box.terminalText.empty()) box.terminalText = platform::text::ForTerminal(count) + box.terminalText;
    platform::ui::showOnStderr(box);
    const NamedForm form(said.formName, said.formClass);
    support::GravaLogErro(said.formName.empty() ? support::LogObject() : support::LogObject(form),
                          "\r\n\r\n" + count + said.aviso, false, "");
  }
  said_.clear();
  times_.clear();
}

bool UnattendedPrompts::confirm(const platform::ui::MessageBox& question) {
  return platform::ui::showOnStderr(question) == platform::ui::Answer::Yes;
}

}  // namespace configurator
