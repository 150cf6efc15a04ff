#pragma once
// TScriptUnit: compiles a unit into the interpreter's own registry (recording each function's
// header and the position of its body), calls compiled functions by name, runs a whole source and
// loads used units. Nothing is compiled to an intermediate form: a call goes back to the body's
// position and interprets its tokens.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/script_function.h"

namespace interpreter {

// Supplies the text of a used unit; a handler that supplies it sets `done`.
using TScriptGetUnitSource =
    std::function<void(const std::string& unit_name, std::string& source, bool& done)>;

enum class TUnitSection { None, Interface, Implementation };

class TScriptUnit : public TScriptFunction {
 public:
  TScriptUnit();
  ~TScriptUnit() override;

  // Compiles the source as one unit; raises on error.
  void CompileUnit();
  Variant CallFunctionByName(std::string_view name, TScriptArgs* args = nullptr,
                             std::span<const Variant> params = {}) override;
  Variant CallUnitFunction(ScriptObject* instance, std::string_view unit_name, std::string_view function_name,
                           TScriptArgs* args, std::span<const Variant> params) override;
  // A text starting with "begin" or "var" runs as an unnamed block, "function" or "procedure" is
  // only declared, "unit" is compiled and its function main run; anything else is one expression.
  void RunSource() override;
  void InitRun() override;
  bool GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) override;

  // Runs one source function with the current argument block; the value goes to ResultValue.
  void ExecuteFunction(const TScriptFunctionDesc& desc);

  TScriptGetUnitSource OnGetUnitSource;

 protected:
  // Supplies the text of a used unit; false when there is none.
  virtual bool ProvideUnitSource(const std::string& unit_name, std::string& source);
  void SourceTextChanged() override;

  void ParseUnitBody();
  // One declaration of a unit or program (function, var, const, uses, type, section keyword);
  // false for any other token.
  bool ParseUnitItem(std::string& used_units);
  // Appends the names to `used_units` (comma-separated) and loads each unit.
  void ParseUsesClause(std::string& used_units);
  void LoadUsedUnit(const std::string& unit_name);
  void ParseTypeDeclaration();
  void ParseFunctionDeclaration();
  void ParseFunctionHeader(TScriptFunctionDesc& desc);
  void ParseParameterList(TScriptFunctionDesc& desc);

  TUnitSection UnitSection = TUnitSection::None;

 private:
  void ParseClassDeclaration(const std::string& type_name);
  void ParseRecordDeclaration(const std::string& type_name);
  void ParseExternalDeclaration(TScriptFunctionDesc& desc);

  // The source text was replaced since the last compile or run.
  bool text_replaced_ = false;
};

}  // namespace interpreter
