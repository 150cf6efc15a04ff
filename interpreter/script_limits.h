#pragma once
// Fixed limits of the interpreter (the 33 of argument lists is kScriptArgLimit, script_args.h).

#include <cstddef>

namespace interpreter {

inline constexpr int kValueStackSize = 200;  // operand stack of one interpreter
inline constexpr int kMaxSavedStates = 200;  // saved parser states
inline constexpr int kMaxArrayDimensions = 10;
// A used unit's file or a form file: far beyond any script a person writes; a larger file counts
// as missing.
inline constexpr std::size_t kScriptFileLimit = 16 * 1024 * 1024;

}  // namespace interpreter
