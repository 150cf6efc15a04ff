#pragma once
// Kind of a token text, and the binding strength of operator kinds.

#include <array>
#include <cstdint>
#include <string_view>

#include "interpreter/token_kind.h"

namespace interpreter {

TokenKind ClassifyToken(std::string_view text);

namespace detail {
constexpr std::array<std::uint8_t, 18> MakeOperatorPriorities() {
  std::array<std::uint8_t, 18> p{};
  auto set = [&p](TokenKind k, std::uint8_t v) { p[k - OpNot] = v; };
  set(OpNot, 8);
  for (TokenKind k : {OpMul, OpDivide, OpDiv, OpMod, OpShl, OpShr}) set(k, 6);
  set(OpAnd, 5);
  for (TokenKind k : {OpPlus, OpMinus, OpOr}) set(k, 4);
  for (TokenKind k : {OpEqual, OpGreater, OpLess, OpNotEqual, OpXor}) set(k, 3);
  for (TokenKind k : {OpGreaterEqual, OpLessEqual}) set(k, 2);
  return p;
}
}  // namespace detail

// Priorities of the operator kinds OpNot (21) to OpXor (38); a larger number binds more tightly.
inline constexpr std::array<std::uint8_t, 18> OperatorPriorities = detail::MakeOperatorPriorities();

// 0 for every kind outside 21 to 38.
constexpr int OperatorPriority(std::int32_t kind) {
  return kind >= OpNot && kind <= OpXor ? OperatorPriorities[kind - OpNot] : 0;
}

}  // namespace interpreter
