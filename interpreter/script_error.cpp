/*
 * Builds interpreter errors from a code's message template and locates each of them once on its
 * way out. LocateError attaches unit and line and wraps the raw message in the unit template.
 * AttachErrorPosition does this for every guarded region and keeps one recorded copy. A foreign
 * exception is only noted in that record, under the external-error code, and keeps propagating
 * unchanged.
 */
#include "interpreter/script_error.h"

#include <algorithm>

#include "interpreter/error_table.h"
#include "interpreter/format.h"
#include "platform/text/excerpt.h"

namespace interpreter {

EScriptError::EScriptError(std::int32_t code, std::int32_t position, std::string first_arg,
                           std::string second_arg)
    : Code(code), Position(position), FirstArg(std::move(first_arg)), SecondArg(std::move(second_arg)) {
  std::string format;
  ErrorMessageOf(code, format);
  // A name or a literal of the source can be as long as a field value written into a formula: the
  // message shows an excerpt of it. A message given as an argument stays whole.
  auto shown = [](const std::string& arg, bool isMessage) {
    return isMessage ? arg : platform::text::Excerpt(arg);
  };
  RawMessage = FormatTemplate(format, {shown(FirstArg, code == errc::InternalError),
                                       shown(SecondArg, code == errc::AutomationCallFailed)});
  // Message stays equal to RawMessage until LocateError wraps it in the unit template.
  Message = RawMessage;
}

void EScriptError::Assign(const std::exception& source) {
  if (&source == this) return;
  Message = source.what();
  if (const auto* other = dynamic_cast<const EScriptError*>(&source)) {
    Code = other->Code;
    Position = other->Position;
    FirstArg = other->FirstArg;
    SecondArg = other->SecondArg;
    RawMessage = other->RawMessage;
  }
}

void EScriptError::Clear() {
  Located = false;
  FirstArg.clear();
  SecondArg.clear();
  UnitName.clear();
  Position = -1;
  Line = -1;
}

void RaiseInterpreterError(std::int32_t code, std::int32_t position) {
  throw EScriptError(code, position);
}

void RaiseInterpreterError(std::int32_t code, std::int32_t position, std::string first_arg) {
  throw EScriptError(code, position, std::move(first_arg));
}

void RaiseInterpreterError(std::int32_t code, std::int32_t position, std::string first_arg,
                           std::string second_arg) {
  throw EScriptError(code, position, std::move(first_arg), std::move(second_arg));
}

std::int32_t LineOfPosition(std::string_view text, std::int32_t position) {
  if (position < 0 || static_cast<std::size_t>(position) > text.size()) return 0;
  return 1 + static_cast<std::int32_t>(std::count(text.begin(), text.begin() + position, '\r'));
}

void LocateError(EScriptError& error, const ErrorSite& site, std::string_view unit_name) {
  if (error.Located) return;
  // An error raised with position -1 takes the position where the interpreter stopped reading.
  if (error.Position == -1) error.Position = site.CurrentPosition;
  if (error.UnitName.empty()) error.UnitName = unit_name;
  // Without a unit name the error stays unlocated, so a later call that knows the unit can still
  // locate it; the position filled in above is kept.
  if (error.UnitName.empty()) return;
  error.Line = LineOfPosition(site.SourceText, error.Position);
  std::string format;
  ErrorMessageOf(error.Code == errc::ExternalErrorInUnit ? errc::ExternalErrorInUnit : errc::ErrorInUnit,
                 format);
  error.Message = FormatTemplate(format, {error.UnitName, error.Line, error.RawMessage});
  error.Located = true;
}

void AttachErrorPosition(EScriptError& recorded, const ErrorSite& site, std::exception& error,
                         std::string_view unit_name) {
  if (auto* script_error = dynamic_cast<EScriptError*>(&error)) {
    LocateError(*script_error, site, unit_name);
    recorded.Assign(*script_error);
    return;
  }
  // Once the record is located, by an earlier error of either kind, outer regions leave it
  // unchanged.
  if (recorded.Located) return;
  recorded.Code = errc::ExternalErrorInUnit;
  recorded.Message = error.what();
  recorded.RawMessage = recorded.Message;
  LocateError(recorded, site, unit_name);
}

}  // namespace interpreter
