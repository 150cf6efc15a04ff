#pragma once
// The services rule editor window. One is created hidden at start-up for the services simulators;
// the product editor opens more, each with its own rule set.

#include "configurator/forms/rule_editor_window.h"

namespace configurator::forms {

class TfrmKovrelServ : public RuleEditorWindow {
  Q_OBJECT

 public:
  explicit TfrmKovrelServ(EditorHost& host);

  // Opens one more services simulator, modeless; it works on the hidden services editor.
  void Button6Click() override;
};

}  // namespace configurator::forms
