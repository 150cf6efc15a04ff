#pragma once
// Automation objects that scripts may create, and the libraries they may call into.
//
// Scripts reach automation objects only through "CreateOleObject", "GetActiveOleObject" and
// "GetOleObject", and external library functions only through "external" declarations. Neither may
// create an object or load a library that the host did not allow: the creators answer from a
// registry of automation classes that the host fills, and library calls go through an allow-list.
// Both are empty unless a host fills them, so by default every creator and every external call
// fails with a clear error.

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/script_args.h"
#include "platform/variant/shared_payload.h"
#include "platform/variant/variant.h"

namespace interpreter {

using platform::variant::Variant;

class TScriptExtFunction;

// The failure of an automation request: unknown class, no running object, a failed call.
class EOleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An automation object: its members are called by name.
class TAutomationObject : public platform::variant::SharedPayload {
 public:
  // Call kinds.
  static constexpr int kMethodOrGet = 3;
  static constexpr int kPropertyPut = 4;
  // Calls a member. For a property write the new value comes last in `args`. `result` is null when
  // no result is wanted. Raises EOleError when the object has no such member or the call fails.
  virtual void Invoke(std::string_view member, int call_kind, std::span<const Variant> args,
                      Variant* result) = 0;
};

using TAutomationFactory = std::function<platform::variant::Ref<TAutomationObject>()>;

// Process-wide. Class names compare without regard to letter case.
class AutomationRegistry {
 public:
  void RegisterClass(std::string_view class_name, TAutomationFactory factory);
  // A running object that GetActiveOleObject hands out for that class.
  void RegisterRunningObject(std::string_view class_name, platform::variant::Ref<TAutomationObject> object);
  void Clear();

  // A new object of a registered class; EOleError when the class is not registered.
  platform::variant::Ref<TAutomationObject> Create(std::string_view class_name) const;
  // The running object of that class; EOleError when there is none.
  platform::variant::Ref<TAutomationObject> GetActive(std::string_view class_name) const;

 private:
  struct ClassEntry {
    std::string name;
    TAutomationFactory factory;
  };
  struct RunningEntry {
    std::string name;
    platform::variant::Ref<TAutomationObject> object;
  };
  std::vector<ClassEntry> classes_;
  std::vector<RunningEntry> running_;
};

AutomationRegistry& AutomationClasses();

// Makes value an automation value (dispatch code) holding the object.
void AutomationToValue(platform::variant::Ref<TAutomationObject> object, Variant& value);
// The object of an automation value, or null.
TAutomationObject* AutomationOfValue(const Variant& value);
TAutomationObject* AutomationOfTarget(void* target);

// Performs the call of an external library function, for a library on the allow-list.
using TLibraryCaller =
    std::function<void(const TScriptExtFunction& function, TScriptArgs& args, Variant& result)>;

// Process-wide. Library names compare without regard to letter case and must match as declared.
class LibraryAllowList {
 public:
  void Allow(std::string_view library_name);
  void Clear();
  bool IsAllowed(std::string_view library_name) const;
  // The mechanism that loads and calls; none by default.
  void SetCaller(TLibraryCaller caller) { caller_ = std::move(caller); }
  const TLibraryCaller& Caller() const { return caller_; }

 private:
  std::vector<std::string> names_;
  TLibraryCaller caller_;
};

LibraryAllowList& AllowedLibraries();

// Calls an external function. A library that is not on the allow-list, or for which no caller is
// installed, is never loaded: error 184 "Error loading library '<name>'", position unknown.
void CallExternalFunction(const TScriptExtFunction& function, TScriptArgs& args, Variant& result);

}  // namespace interpreter
