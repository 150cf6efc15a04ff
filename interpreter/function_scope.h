#pragma once
// The scope of one running function body or unnamed block.

#include <string>
#include <vector>

#include "interpreter/script_function.h"
#include "interpreter/script_var.h"

namespace interpreter {

struct TScriptFunction::Scope {
  Scope* Previous = nullptr;  // the scope it hides
  TScriptVarList Locals;
  // The declared parameter names that received an argument, kept for writing var parameters back.
  std::vector<std::string> ParamNames;
  int ParamCount = 0;
  bool HasDesc = false;
  VarType ResultType = 0;
  TScriptArgs* CallerArgs = nullptr;  // the caller's block, current again when the scope closes
  TScriptArgs* BodyArgs = nullptr;    // the block of the body, owned while the scope is open
};

}  // namespace interpreter
