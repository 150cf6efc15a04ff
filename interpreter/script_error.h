#pragma once
// EScriptError: the one exception class of the interpreter's own failures.
//
// An error carries its code, the source offset where it arose and up to two template arguments.
// On its way out of the interpreter it is located once: the unit and the line are attached and the
// message becomes "Error in unit '<unit>' on line <n> : <raw message>".

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace interpreter {

class EScriptError : public std::exception {
 public:
  // Message and RawMessage are the template of `code` formatted with the two arguments; empty for a
  // code that has no template.
  EScriptError(std::int32_t code, std::int32_t position, std::string first_arg = {},
               std::string second_arg = {});

  const char* what() const noexcept override { return Message.c_str(); }

  // Takes the message of any exception; from an EScriptError also code, position, arguments and raw
  // message (never its unit, line or located state).
  void Assign(const std::exception& source);
  // Forgets location and arguments; code and messages stay.
  void Clear();

  bool Located = false;
  std::int32_t Code;
  std::int32_t Position;
  std::string FirstArg;
  std::string SecondArg;
  std::string UnitName;
  std::int32_t Line = 0;
  std::string RawMessage;
  std::string Message;
};

[[noreturn]] void RaiseInterpreterError(std::int32_t code, std::int32_t position);
[[noreturn]] void RaiseInterpreterError(std::int32_t code, std::int32_t position, std::string first_arg);
[[noreturn]] void RaiseInterpreterError(std::int32_t code, std::int32_t position, std::string first_arg,
                                        std::string second_arg);

// What locating needs to know of the interpreter the error passed through: where it stopped
// reading and the text it was reading.
struct ErrorSite {
  std::int32_t CurrentPosition;
  std::string_view SourceText;
};

// 1 + the carriage returns among the first `position` characters; line feeds alone do not count.
// A position outside the text gives 0.
std::int32_t LineOfPosition(std::string_view text, std::int32_t position);

// Attaches unit and line unless the error is located already or no unit name is known yet.
void LocateError(EScriptError& error, const ErrorSite& site, std::string_view unit_name);

// Called by every operation that guards a region of interpretation, before it raises `error` again.
// An interpreter error is located and copied into `recorded`; any other exception stays as it is
// and only `recorded` notes it, as code 6, unless `recorded` is located already.
void AttachErrorPosition(EScriptError& recorded, const ErrorSite& site, std::exception& error,
                         std::string_view unit_name);

}  // namespace interpreter
