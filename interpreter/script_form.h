#pragma once
// TScriptForm: the window of a class a script unit declares. It is made (not yet loaded) when a
// script names the class, and loaded by "Create": its layout and controls from the unit's form file,
// its fields as copies of the class's variables, its event properties bound to script functions.
// The interpreter that made it owns it; "Free" and the interpreter's end free it. A control that a
// script frees leaves its form, with the controls placed in it.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interpreter/script_component.h"
#include "interpreter/script_var.h"

namespace interpreter {

class TScriptFm;

class TScriptForm : public TScriptComponent {
 public:
  static const ScriptClassInfo kClassInfo;

  explicit TScriptForm(TScriptFm& maker);
  ~TScriptForm() override;

  // Frees the form through the interpreter that made it.
  bool FreeByScript() override;

  // The interpreter that loaded the form; set when loading starts.
  TScriptFm* Interpreter = nullptr;
  // The fields of the script class, copied when the form is loaded.
  TScriptVarList Variables;
  // The script class the form was made for, and the unit that declares it (the form file's name).
  std::string ClassName;
  std::string UnitName;
  // The form that owns this one ("Create" with another form as owner); freeing it frees this form.
  TScriptForm* OwnerForm = nullptr;

  // Keeps a copy of a handler name read from the form file; its address stands for the handler
  // in the event property until the events are bound.
  const void* AddHandlerName(std::string_view name);
  // The name behind such an address, or null when the address is none of them.
  const std::string* HandlerNameOf(const void* code) const;

  // The components the form owns, in the order they were read.
  const std::vector<std::unique_ptr<TScriptComponent>>& Components() const { return components_; }
  // Takes a component, named already (its name does not change afterwards).
  TScriptComponent& AddComponent(std::unique_ptr<TScriptComponent> component);
  // The component it owns under that name (any case), or null.
  TScriptComponent* FindComponent(std::string_view name) const;
  // Frees a component it owns, and the controls placed in it; false when it owns none such.
  bool FreeComponent(TScriptComponent& component);

  // Keeps the instance behind a bound event handler for the form's life.
  void KeepEventHandler(ScriptObject* handler);

 private:
  TScriptFm& maker_;
  // By the address that stands for the handler: a form file may hold tens of thousands of events.
  std::unordered_map<const void*, std::unique_ptr<std::string>> handler_names_;
  std::vector<std::unique_ptr<TScriptComponent>> components_;
  // The named components by IdentifierKey, so that reading a large form file does not search it.
  std::unordered_map<std::string, TScriptComponent*> components_by_name_;
  std::vector<std::unique_ptr<ScriptObject>> event_handlers_;
};

// The form of an object, or null.
TScriptForm* FormOf(ScriptObject* object);

// Whether a method value is a bound handler: neither empty nor a handler's name that a form file
// gave and that is waiting to be bound.
bool IsBoundHandler(const TMethodRef& method);

}  // namespace interpreter
