#pragma once
// Automation objects: values of the dispatch kind (9) that scripts call by member name.
//
// An automation object answers two questions: the ids of names (its member's name first, then the
// names of named arguments), and the invocation of an id by kind (a method call or property read,
// a property write) with the arguments in order, a property write's new value last.
//
// Scripts obtain automation objects only through "CreateOleObject", "GetActiveOleObject" and
// "GetOleObject", which answer from a registry of creators and running objects that the host fills.
// The registry is empty unless a host fills it, so by default every creator fails with a clear
// error.

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant/shared_payload.h"
#include "platform/variant/variant.h"

namespace interpreter {

using platform::variant::Variant;

// The failure of an automation request: unknown class, no running object, a name the object does
// not know, a call the object refuses.
class EOleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TDispId = std::int32_t;

// Call kinds.
inline constexpr std::uint8_t kDispatchMethodOrGet = 3;
inline constexpr std::uint8_t kDispatchPropertyPut = 4;

// Argument kinds of a call descriptor.
inline constexpr std::uint8_t kDispatchArgInteger = 3;
inline constexpr std::uint8_t kDispatchArgDouble = 5;
inline constexpr std::uint8_t kDispatchArgBoolean = 11;
inline constexpr std::uint8_t kDispatchArgString = 72;

// What one name look-up handles at most: names, and characters with their terminators.
inline constexpr std::size_t kDispatchMaxNames = 64;
inline constexpr std::size_t kDispatchMaxNameChars = 1024;
// Bytes of the argument area of one call: an integer, a Boolean or a string takes 4, a double 8.
inline constexpr std::size_t kDispatchArgArea = 256;

class TDispatchObject : public platform::variant::SharedPayload {
 public:
  // Fills ids[i] for names[i]; false when the object does not know one of the names. Each name's
  // characters are single-byte characters widened one by one.
  virtual bool GetIDsOfNames(std::span<const std::u16string> names, std::span<TDispId> ids) = 0;
  // Invokes a member. `args` are in order; for a property write the new value comes last.
  // `named_ids` are the ids of named arguments (none from scripts). `result` is null when no result
  // is wanted. Raises EOleError when the object refuses the call.
  virtual void Invoke(TDispId id, std::uint8_t call_kind, std::span<const Variant> args,
                      std::span<const TDispId> named_ids, Variant* result) = 0;
};

using TDispatchRef = platform::variant::Ref<TDispatchObject>;

// The descriptor of one automation call.
struct TCallDesc {
  std::uint8_t CallType = kDispatchMethodOrGet;
  std::uint8_t ArgCount = 0;
  std::uint8_t NamedArgCount = 0;
  std::uint8_t ArgTypes[kDispatchArgArea / 4] = {};
};

// The ids of the names: the first name's id first, then the named arguments' in reverse order.
// EOleError "Method '<first name>' not supported by OLE object" when the object does not know a
// name; EOleError as well for more names or characters than one look-up handles.
std::vector<TDispId> DispatchNamesToIds(TDispatchObject& object, std::span<const std::string> names);
// Looks up the member's and the named arguments' ids (`names`: the member's name then the named
// arguments' names, each followed by a NUL character), clears `result` when given, and invokes.
void InvokeDispatch(Variant* result, TDispatchObject& object, std::string_view names, const TCallDesc& desc,
                    std::span<const Variant> params);

using TAutomationFactory = std::function<TDispatchRef()>;

// Process-wide. Class names compare without regard to letter case.
class AutomationRegistry {
 public:
  void RegisterClass(std::string_view class_name, TAutomationFactory factory);
  // A running object that GetActiveOleObject and GetOleObject hand out for that class.
  void RegisterRunningObject(std::string_view class_name, TDispatchRef object);
  void Clear();

  // A new object of a registered class; EOleError when the class is not registered.
  TDispatchRef Create(std::string_view class_name) const;
  // The running object of that class; EOleError when there is none.
  TDispatchRef GetActive(std::string_view class_name) const;

 private:
  struct ClassEntry {
    std::string name;
    TAutomationFactory factory;
  };
  struct RunningEntry {
    std::string name;
    TDispatchRef object;
  };
  std::vector<ClassEntry> classes_;
  std::vector<RunningEntry> running_;
};

AutomationRegistry& AutomationClasses();

// Makes value an automation value (dispatch kind) holding the object.
void AutomationToValue(TDispatchRef object, Variant& value);
// The object of an automation value, or null.
TDispatchObject* AutomationOfValue(const Variant& value);
TDispatchObject* AutomationOfTarget(void* target);

}  // namespace interpreter
