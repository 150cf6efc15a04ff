#pragma once
// The platform's range error, raised for a string index outside the string. It is no interpreter
// error and no value error: it passes through the interpreter with its own message.

#include <string>

#include "interpreter/error_table.h"
#include "platform/variant/errors.h"

namespace interpreter {

class RangeCheckError : public platform::variant::ArithmeticError {
 public:
  RangeCheckError() : ArithmeticError(std::string(RangeCheckErrorText)) {}
};

}  // namespace interpreter
