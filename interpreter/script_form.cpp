#include "interpreter/script_form.h"

#include <algorithm>
#include <unordered_set>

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
  components_by_name_.clear();
  while (!components_.empty()) components_.pop_back();
}

bool TScriptForm::FreeByScript() {
  return maker_.DestroyForm(*this);
}

const void* TScriptForm::AddHandlerName(std::string_view name) {
  auto copy = std::make_unique<std::string>(name);
  const void* code = copy.get();
  handler_names_.emplace(code, std::move(copy));
  return code;
}

const std::string* TScriptForm::HandlerNameOf(const void* code) const {
  const auto found = handler_names_.find(code);
  return found != handler_names_.end() ? found->second.get() : nullptr;
}

TScriptComponent& TScriptForm::AddComponent(std::unique_ptr<TScriptComponent> component) {
  components_.push_back(std::move(component));
  TScriptComponent& added = *components_.back();
  // The first of a name is the one found.
  if (!added.Name.empty()) components_by_name_.emplace(IdentifierKey(added.Name), &added);
  return added;
}

TScriptComponent* TScriptForm::FindComponent(std::string_view name) const {
  const auto found = components_by_name_.find(IdentifierKey(name));
  return found != components_by_name_.end() ? found->second : nullptr;
}

bool TScriptForm::FreeComponent(TScriptComponent& component) {
  const auto at = std::find_if(components_.begin(), components_.end(),
                               [&](const auto& c) { return c.get() == &component; });
  if (at == components_.end()) return false;
  // The controls placed in it go with it. They were read after it, so one pass finds them all.
  std::unordered_set<const TScriptComponent*> going{&component};
  for (auto it = std::next(at); it != components_.end(); ++it)
    if (going.contains((*it)->Parent)) going.insert(it->get());
  // Taken out of the form before they go, so that their destruction finds it consistent.
  std::vector<std::unique_ptr<TScriptComponent>> kept;
  std::vector<std::unique_ptr<TScriptComponent>> gone;
  for (auto& c : components_) (going.contains(c.get()) ? gone : kept).push_back(std::move(c));
  components_ = std::move(kept);
  for (const auto& c : gone) {
    const auto named = components_by_name_.find(IdentifierKey(c->Name));
    if (named != components_by_name_.end() && named->second == c.get()) components_by_name_.erase(named);
  }
  // Innermost and newest first, as the form's own end frees them.
  while (!gone.empty()) gone.pop_back();
  return true;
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
