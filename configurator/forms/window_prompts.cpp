#include "configurator/forms/window_prompts.h"

namespace configurator::forms {

void WindowPrompts::decisionFailed(const DecisionFailure& failure) {
  DecisionFailure owned = failure;
  owned.box.owner = &owner_;
  BoxPrompts::decisionFailed(owned);
}

bool WindowPrompts::confirmExport(const platform::ui::MessageBox& question) {
  platform::ui::MessageBox owned = question;
  owned.owner = &owner_;
  return BoxPrompts::confirmExport(owned);
}

}  // namespace configurator::forms
