#pragma once
// TScriptFunctionDesc: the header of a function declared in a script.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "interpreter/data_type.h"
#include "interpreter/script_args.h"

namespace interpreter {

class TScriptFunctionDesc {
 public:
  std::string UnitName;
  std::string Identifier;
  std::string ClassIdentifier;  // empty for a plain function
  std::int32_t ParamCount = 0;
  // Declared type code of each parameter, with 0x4000 for "var" and 0x8000 for "const".
  std::array<VarType, kScriptArgLimit> ParamTypes{};
  std::array<std::string, kScriptArgLimit> ParamTypeNames;
  std::array<std::string, kScriptArgLimit> ParamNames;
  VarType ResultType = 0;  // 0 for a procedure
  std::string ResultTypeName;
  ScriptDataTypeRef ResultDataType;
  std::int32_t BodyStart = 0;  // offsets in the unit's source text
  std::int32_t BodyEnd = 0;
};

// Copies parameter type codes into the descriptor from its first slot; at most 33 are taken and the
// slots behind them become 0.
void CopyParamTypes(TScriptFunctionDesc& desc, std::span<const VarType> types);
// The same for parameter names and parameter type names; slots behind them become empty.
void CopyNames(TScriptFunctionDesc& desc, std::span<const std::string> names,
               std::span<const std::string> type_names);

}  // namespace interpreter
