#include "configurator/forms/window_prompts.h"

#include <string>

#include "configurator/forms/form_texts.h"

namespace configurator::forms {

void WindowPrompts::decisionFailed(const DecisionFailure& failure) {
  DecisionFailure owned = failure;
  owned.box.owner = &owner_;
  BoxPrompts::decisionFailed(owned);
}

bool WindowPrompts::confirm(const platform::ui::MessageBox& question) {
  platform::ui::MessageBox owned = question;
  owned.owner = &owner_;
  return BoxPrompts::confirm(owned);
}

void sayLayoutsSaved(QWidget& window) {
  platform::ui::show({.caption = std::string(texts::kSalvarTabelas),
                      .text = std::string(texts::kTabelasSalvas),
                      .icon = platform::ui::Icon::Information,
                      .buttons = platform::ui::Buttons::Ok,
                      .defaultAnswer = platform::ui::Answer::Ok,
                      .owner = &window});
}

}  // namespace configurator::forms
