#pragma once
// The tokens that start a statement.

#include "interpreter/token_kind.h"

namespace interpreter {

constexpr bool StartsStatement(TokenKind kind) {
  switch (kind) {
    case Identifier:
    case KwBegin:
    case KwIf:
    case KwWhile:
    case KwRepeat:
    case KwFor:
    case KwBreak:
    case KwContinue:
    case KwTry:
    case KwRaise:
    case KwExit:
    case KwCase:
      return true;
    default:
      return false;
  }
}

}  // namespace interpreter
