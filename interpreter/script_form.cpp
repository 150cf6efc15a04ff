#include "interpreter/script_form.h"

#include "interpreter/same_identifier.h"
#include "interpreter/script_fm.h"

namespace interpreter {

// A form is hidden until it is shown, unlike its controls.
TScriptForm::TScriptForm(TScriptFm& maker) : TScriptComponent(kClassInfo), maker_(maker) {
  ChangedByUser("Visible", PropertyValue());
}

// Handlers and controls go before the form's own view and values; the handler names last, as the
// event properties point at them until they are bound.
TScriptForm::~TScriptForm() {
  event_handlers_.clear();
  while (!components_.empty()) components_.pop_back();
}

bool TScriptForm::FreeByScript() {
  return maker_.DestroyForm(*this);
}

const void* TScriptForm::AddHandlerName(std::string_view name) {
  handler_names_.push_back(std::make_unique<std::string>(name));
  return handler_names_.back().get();
}

const std::string* TScriptForm::HandlerNameOf(const void* code) const {
  for (const auto& n : handler_names_)
    if (n.get() == code) return n.get();
  return nullptr;
}

TScriptComponent& TScriptForm::AddComponent(std::unique_ptr<TScriptComponent> component) {
  components_.push_back(std::move(component));
  return *components_.back();
}

TScriptComponent* TScriptForm::FindComponent(std::string_view name) const {
  for (const auto& c : components_)
    if (!c->Name.empty() && SameIdentifier(c->Name, name)) return c.get();
  return nullptr;
}

void TScriptForm::KeepEventHandler(ScriptObject* handler) {
  if (handler != nullptr) event_handlers_.emplace_back(handler);
}

TScriptForm* FormOf(ScriptObject* object) {
  return dynamic_cast<TScriptForm*>(object);
}

bool IsBoundHandler(const TMethodRef& method) {
  if (method.Code == nullptr) return false;
  const TScriptForm* form = FormOf(method.Data);
  return form == nullptr || form->HandlerNameOf(method.Code) == nullptr;
}

}  // namespace interpreter
