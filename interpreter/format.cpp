/*
 * Expands a message template in one pass. Literal runs are copied, and "%%" yields one percent
 * sign. Each placeholder takes an argument: the one its "N:" index names, or else the one after
 * the argument used last. A placeholder whose argument is missing, or whose type letter does not
 * match the argument's kind, throws FormatError carrying the whole template.
 */
#include "interpreter/format.h"

#include <charconv>

namespace interpreter {

FormatError::FormatError(std::string_view format)
    : std::runtime_error("Format '" + std::string(format) + "' invalid or incompatible with argument") {}

std::string FormatTemplate(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 32);
  std::size_t next_arg = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // Optional "N:" names the argument explicitly.
    std::size_t digits_end = i;
    while (digits_end < format.size() && format[digits_end] >= '0' && format[digits_end] <= '9') ++digits_end;
    // Digits count as an index only when a colon follows them. So "%5s" has no index: its type
    // letter is read as '5' and the template is refused.
    if (digits_end > i && digits_end < format.size() && format[digits_end] == ':') {
      std::size_t index = 0;
      const auto [ptr, ec] = std::from_chars(format.data() + i, format.data() + digits_end, index);
      if (ec != std::errc() || ptr != format.data() + digits_end) throw FormatError(format);
      next_arg = index;
      i = digits_end + 1;
    }
    if (i >= format.size() || next_arg >= args.size()) throw FormatError(format);
    const FormatArg& arg = args[next_arg++];
    const char type = format[i++];
    if ((type == 's' || type == 'S') && !arg.IsInteger()) {
      out.append(arg.Text());
    } else if ((type == 'd' || type == 'D') && arg.IsInteger()) {
      out.append(std::to_string(arg.Number()));
    } else {
      throw FormatError(format);
    }
  }
  return out;
}

}  // namespace interpreter
