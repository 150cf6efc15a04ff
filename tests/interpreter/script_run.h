#pragma once
// Runs a source text on a fresh TScriptFm and describes the outcome as one text: the result as
// pasrun prints it ("Integer 7", "Double 37.5", "Boolean True", "Empty") or, when an exception
// left the interpreter, its message.

#include <string>

#include "interpreter/script_fm.h"

namespace interpreter::testing {

// RunSource; the result or the message.
std::string RunText(const std::string& source);
// CompileUnit, then CallFunctionByName(name); the result or the message.
std::string CallText(const std::string& source, const std::string& name);
// The outcome of a call on an interpreter that may hold an earlier compile.
std::string CallText(TScriptFm& fm, const std::string& name);
// A unit "U" whose main function runs `body` (the statements between begin and end) after the
// declarations `decls` (a var or const section of main, may be empty).
std::string MainUnit(const std::string& body, const std::string& decls = {});
// `part` written `count` times, for deeply nested texts.
std::string Repeat(const std::string& part, int count);

}  // namespace interpreter::testing
