/*
 * Defines the script classes Exception and EScriptError, with Exception as EScriptError's parent.
 * It picks a caught exception's class by rethrowing it and seeing which handler catches it.
 */
#include "interpreter/exception_object.h"

#include "interpreter/script_error.h"

namespace interpreter {

namespace {
const ScriptClassInfo kException{"Exception", nullptr};
const ScriptClassInfo kScriptError{"EScriptError", &kException};
}  // namespace

const ScriptClassInfo* ExceptionClassInfo() {
  return &kException;
}
const ScriptClassInfo* ScriptErrorClassInfo() {
  return &kScriptError;
}

const ScriptClassInfo* ClassOfException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EScriptError&) {
    return &kScriptError;
  } catch (...) {
    return &kException;
  }
}

// class_ is computed from error_ rather than from the moved-from parameter; this relies on error_
// being declared before class_.
ScriptExceptionObject::ScriptExceptionObject(std::exception_ptr error)
    : error_(std::move(error)), class_(ClassOfException(error_)) {}

}  // namespace interpreter
