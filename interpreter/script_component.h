#pragma once
// Components of script forms: the forms themselves and the controls their form files hold (labels,
// edits, buttons, memos, panels, check boxes). A component keeps the values of its published
// properties itself, so a form behaves the same with a window on screen and without one; a view
// (interpreter/forms, on Qt) shows it, hears of every change and reports what the user changes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interpreter/script_object.h"

namespace interpreter {

class TScriptComponent;

// Shows one component.
class TComponentView {
 public:
  virtual ~TComponentView() = default;
  // A script or the form file changed the property.
  virtual void PropertyChanged(std::string_view name) = 0;
};

// Makes the view of a component (its parent's view exists by then), or none. Installed by a host;
// there is none by default, and then forms have no window.
using TComponentViewFactory = std::function<std::unique_ptr<TComponentView>(TScriptComponent& component)>;
void SetComponentViewFactory(TComponentViewFactory factory);

// The routine of a bound notification event: the handler's instance and the component that fired.
using TNotifyEventCode = void (*)(ScriptObject* handler, ScriptObject* sender);

class TScriptComponent : public ScriptObject {
 public:
  explicit TScriptComponent(const ScriptClassInfo& cls);
  ~TScriptComponent() override;

  const ScriptClassInfo* ClassInfo() const override { return class_; }
  // A control is freed by the form that owns it.
  bool FreeByScript() override;

  std::string Name;
  // The control it sits in: the form, or a panel; null for a form.
  TScriptComponent* Parent = nullptr;
  // The form that owns it; null for a form.
  TScriptComponent* Owner = nullptr;

  // The stored value of a property; null when it was never set (its value is then the default).
  const PropertyValue* Stored(std::string_view name) const;
  // Sets a property's value and tells the view.
  void Change(std::string_view name, PropertyValue value);
  // A value the user changed on screen: stored, the view is not told back.
  void ChangedByUser(std::string_view name, PropertyValue value);

  // Runs the handler bound to a notification event property (OnClick, ...), with this component as
  // sender; a property not bound to a handler does nothing.
  void Fire(std::string_view event);

  // Asks the installed factory for a view; the parent's view must exist already.
  void AttachView();
  TComponentView* View() const { return view_.get(); }

 private:
  const ScriptClassInfo* class_;
  std::vector<std::pair<std::string, PropertyValue>> values_;
  std::unique_ptr<TComponentView> view_;
};

// The control class of a form file's class name (TLabel, TEdit, TButton, TMemo, TPanel, TCheckBox),
// any case; null for any other.
const ScriptClassInfo* FindControlClass(std::string_view class_name);

}  // namespace interpreter
