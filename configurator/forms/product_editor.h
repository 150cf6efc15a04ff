#pragma once
// The product rule editor window: the main window of the interactive mode.

#include "configurator/forms/rule_editor_window.h"

namespace configurator::forms {

class TfrmKovrel : public RuleEditorWindow {
  Q_OBJECT

 public:
  explicit TfrmKovrel(EditorHost& host);

  // Opens the product simulator modally on this editor and releases it when it closes.
  void Button6Click() override;
  // Opens one more services editor, modeless, with a core of its own.
  void Button5Click();
  // Closing the main window ends the program: the open services editors' edits count too.
  bool unstoredEdits() override;

 private:
  QPushButton* Button5 = nullptr;
};

}  // namespace configurator::forms
