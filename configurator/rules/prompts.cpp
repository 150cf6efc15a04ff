/*
 * Every prompt becomes a platform/ui box; confirm is true only for a Yes answer, and boxPrompts()
 * hands out one shared instance.
 */
#include "configurator/rules/prompts.h"

namespace configurator {

void BoxPrompts::decisionFailed(const DecisionFailure& failure) {
  platform::ui::show(failure.box);
}

bool BoxPrompts::confirm(const platform::ui::MessageBox& question) {
  return platform::ui::show(question) == platform::ui::Answer::Yes;
}

BoxPrompts& boxPrompts() {
  static BoxPrompts prompts;
  return prompts;
}

}  // namespace configurator
