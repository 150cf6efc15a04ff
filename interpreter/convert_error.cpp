/*
 * Builds and throws the invalid-integer conversion error, quoting a shortened text.
 */
#include "interpreter/convert_error.h"

#include "platform/text/excerpt.h"

namespace interpreter {

void RaiseInvalidInteger(std::string_view text) {
  throw ConvertError("'" + platform::text::Excerpt(text) + "' is not a valid integer value");
}

}  // namespace interpreter
