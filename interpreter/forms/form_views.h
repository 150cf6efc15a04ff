#pragma once
// Script forms on screen: once installed, every script form loaded while a QApplication runs gets a
// Qt window, and each of its controls a widget (label, line edit, push button, plain text edit,
// frame, check box) that follows the control's properties. What the user does goes back to the
// controls: typed text, a ticked box, a closed window; a click fires OnClick, typing fires OnChange.
// Forms loaded without a QApplication stay without a window.

class QWidget;

namespace interpreter {
class TScriptComponent;
}

namespace interpreter::forms {

void InstallFormViews();

// The widget that shows a component, or null.
QWidget* WidgetOf(const TScriptComponent& component);

}  // namespace interpreter::forms
