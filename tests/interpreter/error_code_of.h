#pragma once
// The code of the interpreter error that a piece of test code raises.

#include <functional>

#include "interpreter/script_error.h"

namespace interpreter::testing {

// The EScriptError's code, or 0 when the code raises none.
inline int ErrorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EScriptError& e) {
    return e.Code;
  }
  return 0;
}

}  // namespace interpreter::testing
