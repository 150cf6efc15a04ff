#pragma once
// The cores' prompts answered by a window: the same boxes as the default prompts, each owned by the
// window, so that it is modal to that window and centred over it.

#include "configurator/rules/editor_core.h"
#include "configurator/rules/prompts.h"

class QWidget;

namespace configurator::forms {

class WindowPrompts : public BoxPrompts {
 public:
  explicit WindowPrompts(QWidget& owner) : owner_(owner) {}

  void decisionFailed(const DecisionFailure& failure) override;
  bool confirm(const platform::ui::MessageBox& question) override;

 private:
  QWidget& owner_;
};

// The short box that tells that "Salvar Tabelas" saved the window's grid layouts.
void sayLayoutsSaved(QWidget& window);

// After a load: the box that lists the texts it cut, if it cut any.
void sayTextsCut(QWidget& window, const RuleSet& rules);
// After a store: the box that tells the order the server keeps, if it keeps one of its own.
void sayServerOrders(QWidget& window, const RuleSet& rules);

// Lends an editor's core the prompts of another window (a simulator calculating on it) for as long
// as it lives; the core gets its own window's prompts back when it ends.
class BorrowedPrompts {
 public:
  BorrowedPrompts(EditorCore& core, Prompts& lent, Prompts& own) : core_(core), own_(own) {
    core_.setPrompts(lent);
  }
  ~BorrowedPrompts() { core_.setPrompts(own_); }
  BorrowedPrompts(const BorrowedPrompts&) = delete;
  BorrowedPrompts& operator=(const BorrowedPrompts&) = delete;

 private:
  EditorCore& core_;
  Prompts& own_;
};

}  // namespace configurator::forms
