#pragma once
// The prompts of a run that nobody watches (a tag run with no display): each box goes to stderr
// and takes its default answer. A failed decision, which a person would have read in its box,
// is also written to LogErro.txt with its error and counted, so that the run can tell its host
// that values were written after it. Each decision's failure is said once, on stderr and in
// LogErro.txt, with the text it had the first time, and how often it failed at the end: a decision
// that fails for every item of a large order, with a text that names each item's values, would
// otherwise fill the log and a pipe that its host reads only at the end.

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
  // Once the tag work is done: each decision that failed more than once, with how many times, on
  // stderr and in LogErro.txt. A stop ends the telling.
  void tellRepeats();

 private:
  // A decision's first failure. Its editor is gone by the end of the tag work: only its names stay.
  struct Said {
    std::string decision;
    std::string formName, formClass;
    std::string aviso;
    platform::ui::MessageBox box;
  };

  int failedDecisions_ = 0;
  std::unordered_map<std::string, int> times_;  // each decision: how many times it failed
  std::vector<Said> said_;                      // in the order they came
};

}  // namespace configurator
