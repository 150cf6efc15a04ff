#pragma once
// Calls of external library functions, declared in scripts with "external".
//
// No library is loaded unless the host allowed it: the allow-list maps the library name a script
// declares to the absolute path of the file to load. It is empty by default; a name that is not on
// it is error 184, as for a library that cannot be loaded, and nothing is loaded. The mechanism
// that loads a library and makes the call is installed by the host (interpreter/ffi); without it
// every external call is error 184 as well.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/script_args.h"
#include "platform/variant/variant.h"

namespace interpreter {

using platform::variant::Variant;

class TScriptExtFunction;

// Loads the library and calls the function. `library_path` is the allowed absolute path of the
// declared library, or empty for a function whose module the host loaded itself.
using TLibraryCaller = std::function<void(const TScriptExtFunction& function, const std::string& library_path,
                                          TScriptArgs& args, Variant& result)>;

// Process-wide. Library names compare without regard to letter case and must match as declared.
class LibraryAllowList {
 public:
  // Allows the library a script declares as `library_name`, to be loaded from `absolute_path` only.
  // A path that is not absolute is refused (std::invalid_argument): it would be searched for.
  void Allow(std::string_view library_name, std::string absolute_path);
  // Forgets every name and the caller.
  void Clear();
  // The allowed path of a declared name; null when the name is not allowed.
  const std::string* PathOf(std::string_view library_name) const;
  void SetCaller(TLibraryCaller caller) { caller_ = std::move(caller); }
  const TLibraryCaller& Caller() const { return caller_; }

 private:
  struct Entry {
    std::string name;
    std::string path;
  };
  std::vector<Entry> entries_;
  TLibraryCaller caller_;
};

LibraryAllowList& AllowedLibraries();

// Calls an external function: through the module the host loaded for it, or else through the
// allow-list. A library that is not on it, or for which no caller is installed, is never loaded:
// error 184 "Error loading library '<name>'" at the current position.
void CallExternalFunction(const TScriptExtFunction& function, TScriptArgs& args, Variant& result);

// A call into a library that faulted (a signal inside it) leaves the process in a state nobody can
// vouch for. The mechanism that makes the calls notes each fault here, with the error the call
// raised; a batch run that finds one reports no success, even when the error itself was taken by a
// decision or by the script's own exception handler.
void NoteLibraryFault(const std::string& error);
// The error of the first library call that faulted in this process; empty when none did.
std::string FirstLibraryFault();

}  // namespace interpreter
