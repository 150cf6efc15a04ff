#pragma once
// The conversion failure of a text that is not a valid number, as the platform reports it: no
// interpreter error and no code, the message names the text.

#include <stdexcept>
#include <string>
#include <string_view>

namespace interpreter {

class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "'<digits>' is not a valid integer value" (a long text cut short)
[[noreturn]] void RaiseInvalidInteger(std::string_view text);

}  // namespace interpreter
