#pragma once
// The Format subset of the interpreter's message templates: "%s", "%N:s", "%N:d" and "%%".
//
// A placeholder without an index takes the argument after the one used last, as "%0:s ... %s"
// continues with argument 1. Arguments beyond what the template names are ignored.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace interpreter {

// A template that names a missing argument, gives an integer to "%s" or a text to "%d", or holds a
// placeholder outside the subset.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(std::string_view format);
};

class FormatArg {
 public:
  FormatArg(std::string_view text) : text_(text), is_integer_(false) {}    // NOLINT: implicit on purpose
  FormatArg(const std::string& text) : text_(text), is_integer_(false) {}  // NOLINT
  FormatArg(const char* text) : text_(text), is_integer_(false) {}         // NOLINT
  FormatArg(std::int32_t number) : number_(number), is_integer_(true) {}   // NOLINT

  bool IsInteger() const { return is_integer_; }
  std::string_view Text() const { return text_; }
  std::int32_t Number() const { return number_; }

 private:
  std::string_view text_;
  std::int32_t number_ = 0;
  bool is_integer_;
};

std::string FormatTemplate(std::string_view format, std::span<const FormatArg> args);
inline std::string FormatTemplate(std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatTemplate(format, std::span<const FormatArg>(args.begin(), args.size()));
}

}  // namespace interpreter
