#pragma once
// Script event handlers: the instance behind an event property that runs a script function, and
// the notification event type ("TNotifyEvent") of script forms, whose handlers run the function of
// their name with the component that fired as its one argument, as a method of the form (so the
// form's names resolve in it). Nothing registers the type by default, so binding an event is error
// 57 until a host registers it.

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/script_object.h"

namespace interpreter {

class TScriptAdapter;
class TScriptExpression;

// What a handler was made for: the interpreter that runs it, the object whose event it serves (by
// handle), the unit and function it runs and the event property's name.
class TScriptEventHandler : public ScriptObject {
 public:
  TScriptEventHandler(TScriptExpression* owner, ScriptObject* object, std::string_view unit_name,
                      std::string_view function_name, std::string_view property_name);

  TScriptExpression* const Owner;
  const std::uint64_t Object;
  const std::string UnitName;
  const std::string FunctionName;
  const std::string PropertyName;
};

void RegisterNotifyEvent(TScriptAdapter& adapter);

}  // namespace interpreter
