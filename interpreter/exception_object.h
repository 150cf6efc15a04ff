#pragma once
// Exceptions as scripts see them: inside an "on E: SomeClass do" handler, E is an object value that
// refers to the exception being handled, and "raise E" raises that same exception again.
//
// An "on" handler matches by class. The exceptions of the interpreter are EScriptError, descending
// from Exception; every other exception is an Exception. A host that wants scripts to name these
// classes registers class references to them.

#include <exception>

#include "interpreter/script_object.h"

namespace interpreter {

const ScriptClassInfo* ExceptionClassInfo();
const ScriptClassInfo* ScriptErrorClassInfo();

// The class of a caught exception.
const ScriptClassInfo* ClassOfException(const std::exception_ptr& error);

class ScriptExceptionObject final : public ScriptObject {
 public:
  explicit ScriptExceptionObject(std::exception_ptr error);

  const ScriptClassInfo* ClassInfo() const override { return class_; }
  const std::exception_ptr& Error() const { return error_; }

 private:
  std::exception_ptr error_;
  const ScriptClassInfo* class_;
};

}  // namespace interpreter
