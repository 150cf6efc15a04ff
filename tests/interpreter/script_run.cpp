/*
 * Helpers that run script text on a TScriptFm and turn the outcome into one string: either the
 * result as pasrun::ValueText prints it, or the message of the exception that escaped. In CallText
 * a failing compile returns its message before any call is made.
 */
#include "tests/interpreter/script_run.h"

#include <exception>

#include "tools/pasrun/value_text.h"

namespace interpreter::testing {

std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

std::string RunText(const std::string& source) {
  TScriptFm fm;
  fm.SetSourceText(source);
  try {
    fm.RunSource();
  } catch (const std::exception& e) {
    return e.what();
  }
  return pasrun::ValueText(fm.ResultValue);
}

std::string CallText(TScriptFm& fm, const std::string& name) {
  try {
    return pasrun::ValueText(fm.CallFunctionByName(name));
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string CallText(const std::string& source, const std::string& name) {
  TScriptFm fm;
  fm.SetSourceText(source);
  try {
    fm.CompileUnit();
  } catch (const std::exception& e) {
    return e.what();
  }
  return CallText(fm, name);
}

// decls goes straight between main's header and begin, so it must end with its own line break.
std::string MainUnit(const std::string& body, const std::string& decls) {
  return "unit U;\r\nfunction main: variant;\r\n" + decls + "begin\r\n" + body + "\r\nend;\r\nend.";
}

}  // namespace interpreter::testing
