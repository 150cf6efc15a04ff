#pragma once
// Base of the identifier registry's entries, and the entry of a unit compiled from source (the
// target of a reference written as a unit's name, "." and a member).

#include <array>
#include <string>

#include "interpreter/script_args.h"
#include "interpreter/script_object.h"

namespace interpreter {

class TScriptIdentifier : public ScriptObject {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptIdentifier", nullptr};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  std::string UnitName;
  std::string Identifier;
  void* Data = nullptr;  // chosen by the registrant
};

// Its identifier is the unit's name; UnitName stays empty.
class TScriptSrcUnit : public TScriptIdentifier {
 public:
  static constexpr ScriptClassInfo kClassInfo{"TScriptSrcUnit", &TScriptIdentifier::kClassInfo};
  const ScriptClassInfo* ClassInfo() const override { return &kClassInfo; }

  std::string SourceText;
  std::array<std::string, kScriptArgLimit> UsedUnits;  // in order, empty after the last
};

}  // namespace interpreter
