#pragma once
// Fixed limits of the interpreter (the 33 of argument lists is kScriptArgLimit, script_args.h).

namespace interpreter {

inline constexpr int kValueStackSize = 200;  // operand stack of one interpreter
inline constexpr int kMaxSavedStates = 200;  // saved parser states
inline constexpr int kMaxArrayDimensions = 10;

}  // namespace interpreter
