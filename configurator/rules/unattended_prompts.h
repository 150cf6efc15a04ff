#pragma once
// The prompts of a run that nobody watches (a tag run with no display): each box goes to stderr
// and takes its default answer. A failed decision, which a person would have read in its box,
// is also written to LogErro.txt with its error and counted, so that the run can tell its host
// that values were written after it.

#include "configurator/rules/prompts.h"

namespace configurator {

class UnattendedPrompts : public Prompts {
 public:
  void decisionFailed(const DecisionFailure& failure) override;
  bool confirmExport(const platform::ui::MessageBox& question) override;
  bool attended() const override { return false; }

  int failedDecisions() const { return failedDecisions_; }

 private:
  int failedDecisions_ = 0;
};

}  // namespace configurator
