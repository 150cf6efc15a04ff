/*
 * Keeps a program's source as lines, and each change to the lines rewrites the interpreter's
 * source text. A source that starts with "program " is run by reading its heading and its
 * declarations, registering the unit, and then executing the main block up to the final dot.
 */
#include "interpreter/script_program.h"

#include "interpreter/error_table.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_adapter.h"

namespace interpreter {

void TScriptProgramStrings::Assign(const std::vector<std::string>& lines) {
  lines_ = lines;
  Changed();
}

void TScriptProgramStrings::Add(std::string line) {
  lines_.push_back(std::move(line));
  Changed();
}

void TScriptProgramStrings::Clear() {
  lines_.clear();
  Changed();
}

std::string TScriptProgramStrings::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TScriptProgramStrings::Changed() {
  // Each change rebuilds the text from all the lines, so adding n lines one at a time rebuilds the
  // text n times.
  owner_.SetSourceText(Text());
}

TScriptProgram::TScriptProgram() = default;

TScriptProgram::~TScriptProgram() = default;

void TScriptProgram::BeforeStatement() {
  if (OnStatement) OnStatement(*this);
}

void TScriptProgram::RunSource() {
  const std::string& source = GetSourceText();
  // The length test keeps substr inside the text; a source shorter than eight characters runs as a
  // unit.
  if (source.size() >= 8 && SameIdentifier(std::string_view(source).substr(0, 8), "program ")) {
    RunProgram();
  } else {
    TScriptUnit::RunSource();
  }
}

void TScriptProgram::RunProgram() {
  InitRun();
  FetchNextToken();
  std::string used_units;
  for (;;) {
    // The declarations end at the main block's "begin", or at "end" for a program that has no
    // statements.
    if (CurrentKind == KwBegin || CurrentKind == KwEnd) break;
    if (CurrentKind == EndOfSource) RaiseExpected("'end'");
    if (CurrentKind == KwProgram) {
      FetchNextToken();
      CurrentUnitName = TokenValueText();
      FetchNextToken();
      if (CurrentKind != Semicolon) RaiseExpected("';'");
    } else if (!ParseUnitItem(used_units)) {
      RaiseExpected("'end'");
    }
    FetchNextToken();
  }
  IsCompiled = true;
  OwnAdapter->RegisterSourceUnit(CurrentUnitName, GetSourceText(), used_units);
  try {
    // An exit, like a break, stops the block where it stands, so the "." the main block needs is
    // missing there.
    ExecuteCompound();
    if (CurrentKind != Dot) RaiseExpected("'.'");
  } catch (std::exception& e) {
    // AttachError records the unit name on the error, and the bare throw then raises the same
    // exception object again.
    AttachError(e, CurrentUnitName);
    throw;
  }
}

}  // namespace interpreter
