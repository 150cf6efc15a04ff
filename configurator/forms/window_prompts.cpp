/*
 * Gives each default box a window as owner by copying the request, setting the owner on the copy
 * and passing it on to BoxPrompts, and shows the short notices that windows display after saving
 * layouts, loading rules or storing them.
 */
#include "configurator/forms/window_prompts.h"

#include <string>

#include "configurator/forms/form_texts.h"
#include "configurator/rules/storage_notices.h"

namespace configurator::forms {

void WindowPrompts::decisionFailed(const DecisionFailure& failure) {
  // The parameter is const, so the owner is set on a copy and the caller's failure stays
  // unchanged.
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
  // An information box with a single Ok button, which is also the default answer.
  platform::ui::show({.caption = std::string(texts::kSalvarTabelas),
                      .text = std::string(texts::kTabelasSalvas),
                      .icon = platform::ui::Icon::Information,
                      .buttons = platform::ui::Buttons::Ok,
                      .defaultAnswer = platform::ui::Answer::Ok,
                      .owner = &window});
}

namespace {

// A notice after a load or a store, owned by the window.
void notice(QWidget& window, std::string text, platform::ui::Icon icon) {
  platform::ui::show({.caption = "Aviso", .text = std::move(text), .icon = icon, .owner = &window});
}

}  // namespace

void sayTextsCut(QWidget& window, const RuleSet& rules) {
  // An empty list of cut texts shows no box.
  if (!rules.textsCut().empty())
    notice(window, cutTextsNotice(rules.textsCut()), platform::ui::Icon::Warning);
}

// Likewise, no box when the server keeps no order of its own.
void sayServerOrders(QWidget& window, const RuleSet& rules) {
  if (!rules.serverOrders().empty())
    notice(window, serverOrderNotice(rules.serverOrders()), platform::ui::Icon::Information);
}

}  // namespace configurator::forms
