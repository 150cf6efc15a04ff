#pragma once
// What the fuzz targets that run scripts share: the exceptions a run may end in, and a budget of
// statements and memory that stops a script which runs forever or grows without end.

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "fuzz/fuzz_common.h"
#include "interpreter/automation.h"
#include "interpreter/convert_error.h"
#include "interpreter/form_reader.h"
#include "interpreter/script_error.h"
#include "platform/variant/errors.h"
#include "support/component_stream.h"

namespace interpreter {
class TScriptFm;
}

namespace fuzz {

class StatementBudgetExceeded : public std::runtime_error {
 public:
  StatementBudgetExceeded() : std::runtime_error("statement budget exceeded") {}
};

// Runs `step`; the interpreter's own error and the exceptions that pass through it (value errors,
// conversion errors, automation errors, the form reader's errors, the budget) end it, and false is
// returned. Any other exception is a finding.
template <typename Step>
bool Guarded(const char* what, Step step) {
  try {
    step();
    return true;
  } catch (const interpreter::EScriptError&) {
  } catch (const platform::variant::Error&) {
  } catch (const interpreter::ConvertError&) {
  } catch (const interpreter::EOleError&) {
  } catch (const interpreter::EReadError&) {
  } catch (const support::stream::StreamError&) {
  } catch (const StatementBudgetExceeded&) {
  } catch (const std::exception& e) {
    Finding(std::string(what) + ": uncaught " + typeid(e).name() + ": " + e.what());
  } catch (...) {
    Finding(std::string(what) + ": uncaught exception of no std::exception class");
  }
  return false;
}

// From now on the interpreter throws StatementBudgetExceeded at a statement once the text has run
// `statements` of them, or once the heap in use exceeds 64 MiB.
void LimitStatements(interpreter::TScriptFm& fm, long statements);

}  // namespace fuzz
