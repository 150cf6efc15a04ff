#pragma once
// What the cores ask of a person: the engine's box about a decision that failed while it ran, and
// the rule set's questions before the rule files or the rule tables are overwritten. No core shows a
// box itself: it hands the prompt to the Prompts its owner gave it. A window answers with real
// boxes; a run with nobody at the screen answers on stderr with each box's default and keeps a
// record instead.

#include <string>

#include "platform/ui/message_box.h"

namespace support {
class LoggedComponent;
}

namespace configurator {

// A decision raised while it ran; the engine counts it as false and tries the next one.
struct DecisionFailure {
  const support::LoggedComponent* form = nullptr;  // the editor whose engine ran it
  std::string descricao;                           // the decision's description
  std::string regras;                              // its condition as written, before any value is put in
  std::string errorClass;                          // class of the error: "EScriptError"
  std::string errorMessage;
  std::string aviso;             // the box's text up to the error's message
  platform::ui::MessageBox box;  // the "Aviso" box, as a person sees it: aviso, then the message
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  virtual void decisionFailed(const DecisionFailure& failure) = 0;
  // A Yes/No question before something is overwritten; true: go on (Yes).
  virtual bool confirm(const platform::ui::MessageBox& question) = 0;
  // False when nobody reads the boxes, so that what they said must be kept elsewhere (the run
  // log notes the failed decisions beside the statements they affected).
  virtual bool attended() const = 0;
};

// Every prompt as a message box through platform/ui: a real modal box while a QApplication runs,
// otherwise stderr and the box's default answer. What cores use unless their owner says otherwise.
class BoxPrompts : public Prompts {
 public:
  void decisionFailed(const DecisionFailure& failure) override;
  bool confirm(const platform::ui::MessageBox& question) override;
  bool attended() const override { return true; }
};

BoxPrompts& boxPrompts();

}  // namespace configurator
