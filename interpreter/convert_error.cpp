#include "interpreter/convert_error.h"

namespace interpreter {

void RaiseInvalidInteger(std::string_view text) {
  throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace interpreter
