#pragma once
// Calls into external libraries: each call loads the library from its allowed path, looks the
// function up by its exported name, makes the call with the argument and result types of the
// declaration, and frees the library again. Loading (the library's constructors), the look-up (a
// resolver that chooses the function) and the call run guarded (fault_guard.h); a library that
// faulted in any of them is left loaded and refused from then on (faulted_libraries.h). A fault
// while loading or looking up leaves the system loader's lock held: the program's end after such a
// fault runs first (SetProgramEndAfterLoaderFault).
//
// Arguments pass by their declared type, not by the type of the value given: Smallint as the low 16
// bits of the value made an integer (in 32 bits, without sign), Integer as a 32-bit integer, Boolean
// as a 32-bit integer (True is -1), String as a NUL-terminated single-byte text. A var parameter of
// the first three passes the address of a temporary of the declared type, made from the argument
// first and written back into the argument after the call. Results: none gives Null, Smallint the
// low 16 bits as a Word, Integer the 32-bit value, Boolean the low 8 bits (0 is False). Any other
// argument or result type is refused before the call.

#include <stdexcept>
#include <string>
#include <string_view>

#include "interpreter/script_args.h"
#include "platform/variant/variant.h"

namespace interpreter::ffi {

// Refused argument and result types (error texts 185 and 186), a fault of the called function
// ("Access violation in call to function 'f'", "Abort in call to function 'f'" and the like), a
// call of a library that faulted before, and an exception that leaves the called function (its
// message) reach the caller as this exception, with the message only: no interpreter error code,
// position, unit or line.
class EComponentLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Makes the allow-list (library_calls.h) call libraries through this file's functions.
void InstallLibraryCaller();

// A line added to the message of every fault and of every call refused after one, where a person
// reads them and must know what to do (empty, the default: none).
void SetFaultNotice(std::string notice);

// Loads the library from its allowed path (error 184 with the declared name when that fails), calls
// the function and frees the library, unless it faulted; errno as the call left it survives the
// freeing.
void LoadAndCallLibraryFunction(const std::string& library_name, const std::string& library_path,
                                const std::string& function_name, TScriptArgs& args,
                                platform::variant::Variant& result, platform::variant::VarType result_type,
                                const TParamTypes& param_types);
// Calls the function of a loaded module: error 187 when the module itself defines and exports no
// function of that name, or when the name leads elsewhere (an empty name, as an "index" declaration
// leaves, finds none; so do the names of the libraries it depends on, its data, and a resolver
// that chooses a function of another file). A function of its own that a resolver chooses (an
// IFUNC) and an entry without a symbol type (written in assembly) count as its own when they lie
// in its own code. A fault in the call (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT on this thread)
// ends it as an EComponentLibraryError; one in the look-up runs the program's end after a loader
// fault first.
void CallLibraryFunction(void* module, const std::string& function_name, TScriptArgs& args,
                         platform::variant::Variant& result, platform::variant::VarType result_type,
                         const TParamTypes& param_types);

}  // namespace interpreter::ffi
