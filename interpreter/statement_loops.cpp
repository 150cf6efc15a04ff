// Loops and case: while, repeat, for and case. A loop goes back to a remembered position and reads
// its text again for every iteration.

#include <cstdint>
#include <vector>

#include "interpreter/error_table.h"
#include "interpreter/script_function.h"
#include "interpreter/statement_kinds.h"

namespace interpreter {

namespace pv = platform::variant;

void TScriptFunction::ExecuteWhile() {
  SaveParserState();
  const std::int32_t condition_start = CurrentPosition();
  try {
    for (;;) {
      CheckUserBreak();
      FetchNextToken();
      Variant condition;
      EvaluateExpression(condition);
      if (condition.Type() != pv::varBoolean) RaiseInterpreterError(errc::BooleanRequired, condition_start);
      if (CurrentKind != KwDo) RaiseExpected("'do'");
      FetchNextToken();
      if (!condition.RawBoolean()) break;
      BreakFlag = false;
      ContinueFlag = false;
      ExecuteStatement();
      if (BreakFlag || ExitFlag) break;
      GotoPosition(condition_start);
    }
  } catch (...) {
    RestoreParserState();
    throw;
  }
  RestoreParserState();
  PassOverStatement();
  BreakFlag = false;
  ContinueFlag = false;
}

void TScriptFunction::ExecuteRepeat() {
  const std::int32_t body_start = CurrentPosition();
  bool fetch = true;
  for (;;) {
    if (fetch) FetchNextToken();
    fetch = true;
    const TokenKind kind = CurrentKind;
    if (StartsStatement(kind)) {
      BreakFlag = false;
      ContinueFlag = false;
      ExecuteStatement();
      if (BreakFlag || ExitFlag || ContinueFlag) {
        // Whatever block the flag was met in, skipping the body again from its start reaches the
        // condition. A continue goes on with the condition; break and exit skip it too.
        const bool test_condition = ContinueFlag && !BreakFlag && !ExitFlag;
        GotoPosition(body_start);
        PassRepeatBody();
        if (!test_condition) {
          PassExpression();
          break;
        }
        ContinueFlag = false;
        if (!TestRepeatCondition(body_start)) break;
        continue;
      }
      // A statement written directly before "until" needs no ";".
      if (CurrentKind == KwUntil) fetch = false;
    } else if (kind == Semicolon) {
      BeforeStatement();
    } else if (kind == KwElse || kind == KwDo) {
      RaiseExpectedWord(errc::WordStatement);
    } else if (kind == KwUntil) {
      FetchNextToken();
      if (!TestRepeatCondition(body_start)) break;
    } else {
      RaiseExpected("'until'");
    }
  }
  BreakFlag = false;
  ContinueFlag = false;
}

bool TScriptFunction::TestRepeatCondition(std::int32_t body_start) {
  Variant condition;
  EvaluateExpression(condition);
  if (condition.Type() != pv::varBoolean) RaiseInterpreterError(errc::BooleanRequired, CurrentPosition());
  if (condition.RawBoolean()) return false;  // the loop ends, the token after the condition current
  // A body without statements reaches no statement check: the turn has its own, at the loop.
  CheckUserBreak(body_start);
  GotoPosition(body_start);
  return true;
}

void TScriptFunction::ExecuteFor() {
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
  const std::string control = TokenValueText();
  FetchNextToken();
  if (CurrentKind != Colon) RaiseExpected("':'");
  FetchNextToken();
  if (CurrentKind != OpEqual) RaiseExpected("'='");
  FetchNextToken();
  Variant first;
  EvaluateTyped(pv::varInteger, first);
  if (CurrentKind != KwTo && CurrentKind != KwDownto) {
    std::string expected = "'to";
    expected += ExpectedOrText;
    expected += "downto'";
    RaiseExpected(expected);
  }
  const bool down = CurrentKind == KwDownto;
  FetchNextToken();
  Variant last;
  EvaluateTyped(pv::varInteger, last);
  if (CurrentKind != KwDo) RaiseExpected("'do'");
  const std::int32_t body_start = CurrentPosition();
  FetchNextToken();

  const std::int64_t a = first.RawInteger();
  const std::int64_t b = last.RawInteger();
  const std::int64_t step = down ? -1 : 1;
  const bool runs = down ? a >= b : b >= a;
  if (runs) {
    for (std::int64_t i = a;; i += step) {
      CheckUserBreak();
      CurrentArgs->Clear();
      if (!SetIdentifierValue(control, Variant::FromInteger(static_cast<std::int32_t>(i)), *CurrentArgs))
        RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), control);
      BreakFlag = false;
      ContinueFlag = false;
      ExecuteStatement();
      GotoPosition(body_start);
      FetchNextToken();
      if (BreakFlag || ExitFlag || i == b) break;
    }
  }
  PassOverStatement();
  BreakFlag = false;
  ContinueFlag = false;
}

void TScriptFunction::ExecuteCase() {
  FetchNextToken();
  Variant selector;
  EvaluateTyped(pv::varInteger, selector);
  const std::int32_t s = selector.RawInteger();
  if (CurrentKind != KwOf) RaiseExpected("'of'");
  FetchNextToken();
  while (CurrentKind == Identifier || CurrentKind == IntegerConst) {
    bool matches = false;
    for (;;) {
      Variant low;
      EvaluateTyped(pv::varInteger, low);
      Variant high = low;
      if (CurrentKind == DotDot) {
        FetchNextToken();
        EvaluateTyped(pv::varInteger, high);
      }
      if (!matches && low.RawInteger() <= s && s <= high.RawInteger()) matches = true;
      if (CurrentKind != Comma) break;
      FetchNextToken();
    }
    if (CurrentKind != Colon) RaiseExpected("':'");
    FetchNextToken();
    if (matches) {
      ExecuteStatement();
      // A flag leaves the token reader where it was set; the statement that owns it restores order.
      if (BreakFlag || ContinueFlag || ExitFlag) return;
      // The branch that ran may stand directly before the case's "end".
      if (CurrentKind == KwEnd) {
        FetchNextToken();
      } else {
        PassBlock();
      }
      return;
    }
    PassOverStatement();
    // A branch may stand directly before "end" or "else".
    if (CurrentKind != KwEnd && CurrentKind != KwElse) FetchNextToken();
  }
  if (CurrentKind == KwEnd) {
    FetchNextToken();
  } else if (CurrentKind == KwElse) {
    FetchNextToken();
    ExecuteStatement();
    if (BreakFlag || ContinueFlag || ExitFlag) return;
    if (CurrentKind == KwEnd) {
      FetchNextToken();
    } else {
      PassBlock();
    }
  } else {
    RaiseExpected("'end'");
  }
}

}  // namespace interpreter
