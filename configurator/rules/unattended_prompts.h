#pragma once
// The prompts of a run that nobody watches (a tag run with no display): each box goes to stderr
// and takes its default answer. A failed decision, which a person would have read in its box,
// is also written to LogErro.txt with its error and counted, so that the run can tell its host
// that values were written after it. The same box text is said once, on stderr and in LogErro.txt,
// and its count at the end: a decision that fails for every item of a large order would otherwise
// rewrite the whole log once per item, and fill a pipe that its host reads only at the end.

#include <string>
#include <unordered_map>
#include <vector>

#include "configurator/rules/prompts.h"

namespace configurator {

class UnattendedPrompts : public Prompts {
 public:
  void decisionFailed(const DecisionFailure& failure) override;
  bool confirm(const platform::ui::MessageBox& question) override;
  bool attended() const override { return false; }

  int failedDecisions() const { return failedDecisions_; }
  // Once the tag work is done: each box that came more than once, on stderr with how many times.
  void tellRepeats();

 private:
  int failedDecisions_ = 0;
  std::unordered_map<std::string, int> times_;  // box text: how many times it came
  std::vector<platform::ui::MessageBox> said_;  // each box text once, in the order they came
};

}  // namespace configurator
