/*
 * Defines the TNotifyEvent handler type and registers it with an adapter, which receives its run
 * function and a factory making one handler per binding. The base handler keeps the served object
 * as a handle, and Run turns that handle back into an object each time the event fires.
 */
#include "interpreter/form_events.h"

#include <string>

#include "interpreter/object_handles.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_component.h"
#include "interpreter/script_expression.h"
#include "interpreter/values.h"

namespace interpreter {

namespace {

class NotifyEventHandler : public TScriptEventHandler {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptNotifyEvent", nullptr};

  using TScriptEventHandler::TScriptEventHandler;
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  static void Run(ScriptObject* handler, ScriptObject* sender) {
    const auto* self = static_cast<const NotifyEventHandler*>(handler);
    // The function may free the form, and this handler with it: nothing of it is used after the call.
    TScriptExpression* const owner = self->Owner;
    // The object is looked up by handle at each firing rather than kept as a pointer.
    ScriptObject* object = ObjectOfHandle(self->Object);
    const std::string unit_name = self->UnitName;
    const std::string function_name = self->FunctionName;
    // A null object ends the event without calling anything.
    if (object == nullptr) return;
    // A control's handler runs as a method of the form that owns the control.
    if (const auto* control = dynamic_cast<const TScriptComponent*>(object); control && control->Owner)
      object = control->Owner;
    Variant argument;
    // The sender becomes the single argument of the called function.
    ObjectToValue(sender, argument);
    owner->CallUnitFunction(object, unit_name, function_name, nullptr,
                            std::span<const Variant>(&argument, 1));
  }
};

}  // namespace

void RegisterNotifyEvent(TScriptAdapter& adapter) {
  // Run is fixed to the TNotifyEventCode signature before being passed on as an untyped pointer,
  // so a mismatch fails at compile time.
  const TNotifyEventCode run = &NotifyEventHandler::Run;
  adapter.RegisterEventType(
      "", "TNotifyEvent", &NotifyEventHandler::kClassInfo, reinterpret_cast<void*>(run),
      [](TScriptExpression* owner, ScriptObject* object, std::string_view unit_name,
         std::string_view function_name, std::string_view property_name) -> ScriptObject* {
        // Each binding of the event gets its own handler, holding that binding's unit, function
        // and property names.
        return new NotifyEventHandler(owner, object, unit_name, function_name, property_name);
      });
}

TScriptEventHandler::TScriptEventHandler(TScriptExpression* owner, ScriptObject* object,
                                         std::string_view unit_name, std::string_view function_name,
                                         std::string_view property_name)
    : Owner(owner),
      Object(HandleOfObject(object)),
      UnitName(unit_name),
      FunctionName(function_name),
      PropertyName(property_name) {}

}  // namespace interpreter
