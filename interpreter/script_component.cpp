/*
 * Keeps the values of a component's published properties in a list of name and value pairs, the
 * one store that scripts, form files and a view share. Change stores a value and then tells the
 * view; ChangedByUser only stores, for values that come from the view itself. Views come from one
 * factory that a host installs, and Fire calls the handler stored for a notification event with
 * this component as sender.
 */
#include "interpreter/script_component.h"

#include "interpreter/same_identifier.h"
#include "interpreter/script_form.h"

namespace interpreter {

namespace {

// A function-local static, so the factory exists before its first use from any file.
TComponentViewFactory& ViewFactory() {
  static TComponentViewFactory factory;
  return factory;
}

}  // namespace

void SetComponentViewFactory(TComponentViewFactory factory) {
  ViewFactory() = std::move(factory);
}

// Visible and Enabled start stored as 1; any other property has no entry until it is set, and
// Stored returns null for it.
TScriptComponent::TScriptComponent(const ScriptClassInfo& cls) : class_(&cls) {
  PropertyValue yes;
  yes.Ordinal = 1;
  values_.emplace_back("Visible", yes);
  values_.emplace_back("Enabled", yes);
}

// The view goes first: it may still look at the component while it lets go of its window.
TScriptComponent::~TScriptComponent() {
  view_.reset();
}

bool TScriptComponent::FreeByScript() {
  TScriptForm* form = FormOf(Owner);
  return form != nullptr && form->FreeComponent(*this);
}

const PropertyValue* TScriptComponent::Stored(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (SameIdentifier(n, name)) return &v;
  return nullptr;
}

void TScriptComponent::ChangedByUser(std::string_view name, PropertyValue value) {
  for (auto& [n, v] : values_) {
    if (SameIdentifier(n, name)) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
}

void TScriptComponent::Change(std::string_view name, PropertyValue value) {
  ChangedByUser(name, std::move(value));
  if (view_) view_->PropertyChanged(name);
}

void TScriptComponent::Fire(std::string_view event) {
  // Only notification events are fired this way; their handlers take the sender alone.
  const PublishedProperty* property = FindPublishedProperty(class_, event);
  if (property == nullptr || property->Kind != PropertyKind::Method || property->TypeName != "TNotifyEvent")
    return;
  const PropertyValue* value = Stored(event);
  if (value == nullptr || !IsBoundHandler(value->Method)) return;
  const TMethodRef method = value->Method;
  // The stored code gets the handler's instance data first and this component second, in the order
  // TNotifyEventCode declares.
  reinterpret_cast<TNotifyEventCode>(method.Code)(method.Data, this);
}

void TScriptComponent::AttachView() {
  // Nothing happens without an installed factory or when a view exists already, so a second call
  // keeps the first view.
  if (ViewFactory() && !view_) view_ = ViewFactory()(*this);
}

}  // namespace interpreter
