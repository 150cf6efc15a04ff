/*
 * Keeps the process-wide allow-list of external libraries and routes each external call to the
 * caller the host installed. A call is refused with error 184 when no caller is installed or when
 * the declared library is not allowed. A separate mutex-guarded record keeps the first library
 * fault reported in the process.
 */
#include "interpreter/library_calls.h"

#include <mutex>
#include <stdexcept>

#include "interpreter/error_table.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_entries.h"
#include "interpreter/script_error.h"

namespace interpreter {

void LibraryAllowList::Allow(std::string_view library_name, std::string absolute_path) {
  if (absolute_path.empty() || absolute_path.front() != '/')
    throw std::invalid_argument("library '" + std::string(library_name) + "' needs an absolute path, not '" +
                                absolute_path + "'");
  // A name allowed twice is stored twice, and PathOf returns the earlier path.
  entries_.push_back({std::string(library_name), std::move(absolute_path)});
}

void LibraryAllowList::Clear() {
  entries_.clear();
  caller_ = nullptr;
}

const std::string* LibraryAllowList::PathOf(std::string_view library_name) const {
  for (const Entry& e : entries_)
    if (SameIdentifier(e.name, library_name)) return &e.path;
  return nullptr;
}

LibraryAllowList& AllowedLibraries() {
  static LibraryAllowList list;
  return list;
}

void CallExternalFunction(const TScriptExtFunction& function, TScriptArgs& args, Variant& result) {
  const LibraryAllowList& allowed = AllowedLibraries();
  if (!allowed.Caller()) RaiseInterpreterError(errc::LibraryLoadError, -1, function.LibraryName);
  // A module the host loaded itself bypasses the allow-list and is passed an empty path.
  if (function.ModuleHandle != nullptr) {
    allowed.Caller()(function, {}, args, result);
    return;
  }
  const std::string* path = allowed.PathOf(function.LibraryName);
  if (path == nullptr) RaiseInterpreterError(errc::LibraryLoadError, -1, function.LibraryName);
  allowed.Caller()(function, *path, args, result);
}

namespace {

std::mutex fault_mutex;
std::string first_fault;

}  // namespace

void NoteLibraryFault(const std::string& error) {
  std::lock_guard lock(fault_mutex);
  // Later faults are dropped and only the first message is kept; an empty message leaves the
  // record open for the next one.
  if (first_fault.empty()) first_fault = error;
}

std::string FirstLibraryFault() {
  std::lock_guard lock(fault_mutex);
  return first_fault;
}

}  // namespace interpreter
