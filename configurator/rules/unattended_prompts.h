#pragma once
// The prompts of a run that nobody watches (a tag run with no display): each box goes to stderr
// and takes its default answer. A failed decision, which a person would have read in its box,
// is also written to LogErro.txt with its error and counted, so that the run can tell its host
// that values were written after it. The same box text goes to LogErro.txt once: a decision that
// fails for every item of a large order would otherwise rewrite the whole log once per item.

#include <string>
#include <unordered_set>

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
  std::unordered_set<std::string> logged_;
};

}  // namespace configurator
