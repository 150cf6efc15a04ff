// Passing over code that is not run: tokens are read without evaluating anything, so skipped code
// may hold undeclared names or type errors.

#include "interpreter/error_table.h"
#include "interpreter/script_function.h"

namespace interpreter {

void TScriptFunction::PassOverStatement() {
  NestingGuard guard(*this);
  switch (CurrentKind) {
    case EndOfSource:
    case KwProcedure:
    case KwFunction:
      RaiseExpected("'end'");
    case Semicolon:
    case KwEnd:
    case KwBreak:
    case KwContinue:
    case KwExit:
      FetchNextToken();
      break;
    case Identifier:
      PassExpression();
      break;
    case KwBegin:
    case KwTry:
    case KwCase:
      PassBlock();
      break;
    case KwIf:
      PassUntilKind(KwThen);
      FetchNextToken();
      PassOverStatement();
      if (CurrentKind == KwElse) {
        FetchNextToken();
        PassOverStatement();
      }
      break;
    case KwWhile:
    case KwFor:
      PassUntilKind(KwDo);
      FetchNextToken();
      PassOverStatement();
      break;
    case KwRepeat:
      PassRepeatBody();
      PassExpression();
      break;
    case KwRaise:
      FetchNextToken();
      PassExpression();
      break;
    default:
      break;  // the token stays current
  }
}

void TScriptFunction::PassBlock() {
  NestingGuard guard(*this);
  for (;;) {
    FetchNextToken();
    switch (CurrentKind) {
      case KwEnd:
        FetchNextToken();
        return;
      case KwBegin:
      case KwTry:
      case KwCase:
        PassBlock();
        break;
      case EndOfSource:
        RaiseExpected("'end'");
      default:
        PassOverStatement();
        break;
    }
    // A nested block or a statement may end directly before this block's "end".
    if (CurrentKind == KwEnd) {
      FetchNextToken();
      return;
    }
  }
}

void TScriptFunction::PassRepeatBody() {
  NestingGuard guard(*this);
  for (;;) {
    FetchNextToken();
    if (CurrentKind == KwUntil) {
      FetchNextToken();
      return;
    }
    if (CurrentKind == EndOfSource) RaiseExpected("'until'");
    PassOverStatement();
    if (CurrentKind == KwUntil) {
      FetchNextToken();
      return;
    }
  }
}

void TScriptFunction::PassExpression() {
  for (;;) {
    const TokenKind kind = CurrentKind;
    if ((kind >= Identifier && kind <= StringConst) || (kind >= OpNot && kind <= OpXor) ||
        kind == LeftParen || kind == RightParen || kind == Comma || kind == Dot || kind == LeftBracket ||
        kind == RightBracket || kind == DoubleQuote || kind == KwFalse || kind == KwTrue) {
      FetchNextToken();
      continue;
    }
    switch (kind) {
      case Colon:
        FetchNextToken();
        if (CurrentKind == OpEqual) {
          FetchNextToken();
          continue;
        }
        PushBackToken();
        return;
      case Semicolon:
      case KwDo:
      case KwEnd:
      case KwElse:
      case KwUntil:
      case KwFinally:
      case KwExcept:
      case KwOf:
        return;
      case EndOfSource:
        RaiseExpected("'end'");
      default:
        RaiseExpectedWord(errc::WordExpression);
    }
  }
}

void TScriptFunction::PassUntilKind(TokenKind kind) {
  while (CurrentKind != kind) {
    if (CurrentKind == EndOfSource) RaiseExpected("'end'");
    FetchNextToken();
  }
}

}  // namespace interpreter
