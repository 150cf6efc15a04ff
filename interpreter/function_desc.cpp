/*
 * Fills a TScriptFunctionDesc's fixed-size parameter arrays from spans of any length. The first
 * kScriptArgLimit entries are copied and every remaining slot is reset, so nothing from an earlier
 * fill survives.
 */
#include "interpreter/function_desc.h"

#include <algorithm>

namespace interpreter {

void CopyParamTypes(TScriptFunctionDesc& desc, std::span<const VarType> types) {
  const std::size_t n = std::min<std::size_t>(types.size(), kScriptArgLimit);
  std::copy_n(types.begin(), n, desc.ParamTypes.begin());
  std::fill(desc.ParamTypes.begin() + n, desc.ParamTypes.end(), VarType{0});
}

namespace {
// For example, three names fill slots 0 to 2, and every slot from 3 on is cleared.
void CopyStrings(std::array<std::string, kScriptArgLimit>& dest, std::span<const std::string> source) {
  const std::size_t n = std::min<std::size_t>(source.size(), kScriptArgLimit);
  std::copy_n(source.begin(), n, dest.begin());
  std::for_each(dest.begin() + n, dest.end(), [](std::string& s) { s.clear(); });
}
}  // namespace

void CopyNames(TScriptFunctionDesc& desc, std::span<const std::string> names,
               std::span<const std::string> type_names) {
  CopyStrings(desc.ParamNames, names);
  CopyStrings(desc.ParamTypeNames, type_names);
}

}  // namespace interpreter
