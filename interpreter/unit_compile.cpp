// Compiling a unit: its headers, variables, constants, types and used units go into the
// interpreter's own registry; function bodies are only skipped and their positions recorded.

#include <memory>

#include "interpreter/error_table.h"
#include "interpreter/function_desc.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_records.h"
#include "interpreter/script_unit.h"
#include "interpreter/script_var.h"
#include "interpreter/type_names.h"
#include "platform/variant/conversion.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// Callback for DeclareVarSection that stores unit variables and constants in the adapter passed as
// `target`.
void RegisterUnitVariable(void* target, const std::string& unit_name, const std::string& identifier,
                          const std::string& type_name, VarType code, const Variant& value,
                          const ScriptDataTypeRef& data_type) {
  static_cast<TScriptAdapter*>(target)->RegisterSourceVariable(unit_name, identifier, type_name, code, value,
                                                               data_type);
}

// Callback for DeclareVarSection that declares a class field in the TScriptVarList passed as
// `target`.
void DeclareField(void* target, const std::string& unit_name, const std::string& identifier,
                  const std::string& type_name, VarType code, const Variant& value,
                  const ScriptDataTypeRef& data_type) {
  static_cast<TScriptVarList*>(target)->DeclareVariable(unit_name, identifier, type_name, code, value,
                                                        data_type);
}

// Builds a comma-separated list; adding 'A' and then 'B' gives 'A,B'.
void AppendUsedUnit(std::string& used_units, const std::string& name) {
  if (!used_units.empty()) used_units += ',';
  used_units += name;
}

}  // namespace

// Compiles the current source as a unit. An error gets the unit name attached and is rethrown, and
// IsCompiled is set only on success.
void TScriptUnit::CompileUnit() {
  InitRun();
  try {
    FetchNextToken();
    if (CurrentKind != KwUnit) RaiseExpected("'unit'");
    ParseUnitBody();
  } catch (std::exception& e) {
    AttachError(e, CurrentUnitName);
    throw;
  }
  IsCompiled = true;
}

// Handles one top-level item starting at the current token, and returns false for a token that
// starts none, which the caller reports. 'interface' and 'implementation' only switch UnitSection,
// which decides whether function declarations are read as headers only.
bool TScriptUnit::ParseUnitItem(std::string& used_units) {
  switch (CurrentKind) {
    case KwFunction:
    case KwProcedure:
      ParseFunctionDeclaration();
      if (CurrentKind != Semicolon) RaiseExpected("';'");
      return true;
    case KwVar:
      DeclareVarSection(&RegisterUnitVariable, OwnAdapter.get());
      return true;
    case KwConst:
      DeclareConstSection(&RegisterUnitVariable, OwnAdapter.get());
      return true;
    case KwUses:
      ParseUsesClause(used_units);
      return true;
    case KwType:
      ParseTypeDeclaration();
      return true;
    case KwInterface:
      UnitSection = TUnitSection::Interface;
      return true;
    case KwImplementation:
      UnitSection = TUnitSection::Implementation;
      return true;
    default:
      return false;
  }
}

// Entered with 'unit' current. Reads the unit name, then the items up to 'end', then the final
// '.'. It then registers the unit's name, source text and used-unit list with the adapter. Each
// item must leave its last token current, because the loop fetches a token before looking at the
// next item.
void TScriptUnit::ParseUnitBody() {
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
  CurrentUnitName = TokenValueText();
  FetchNextToken();
  if (CurrentKind != Semicolon) RaiseExpected("';'");
  std::string used_units;
  for (;;) {
    FetchNextToken();
    if (CurrentKind == KwEnd) break;
    if (CurrentKind == EndOfSource) RaiseExpected("'end'");
    if (!ParseUnitItem(used_units)) RaiseExpectedWord(errc::WordDeclaration);
  }
  FetchNextToken();
  if (CurrentKind != Dot) RaiseExpected("'.'");
  OwnAdapter->RegisterSourceUnit(CurrentUnitName, GetSourceText(), used_units);
}

// Each name is appended and loaded as soon as it is read, so a used unit is compiled before the
// rest of this unit is parsed. Names may be identifiers or string constants, and ';' ends the
// clause.
void TScriptUnit::ParseUsesClause(std::string& used_units) {
  FetchNextToken();
  if (CurrentKind != Identifier && CurrentKind != StringConst) RaiseExpectedWord(errc::WordIdentifier);
  std::string name = TokenValueText();
  AppendUsedUnit(used_units, name);
  LoadUsedUnit(name);
  for (;;) {
    FetchNextToken();
    if (CurrentKind == KwIn) {
      // "in" and the file name after it: the unit is looked for by its name only.
      FetchNextToken();
      FetchNextToken();
    }
    if (CurrentKind == Semicolon) return;
    if (CurrentKind != Comma) RaiseExpected("','");
    FetchNextToken();
    if (CurrentKind != Identifier && CurrentKind != StringConst) RaiseExpectedWord(errc::WordIdentifier);
    name = TokenValueText();
    AppendUsedUnit(used_units, name);
    LoadUsedUnit(name);
  }
}

// Compiles a unit the adapter does not yet know. It swaps in that unit's source and parses it with
// this same parser. Afterwards it restores the name, source, section and parser position of the
// unit that used it, both on success and on any exception.
void TScriptUnit::LoadUsedUnit(const std::string& unit_name) {
  if (OwnAdapter->IsUnitKnown(unit_name)) return;
  // The unit's text comes from a file or from the host.
  OutsideReached = true;
  // The unit being compiled is known from now on, so that a unit which uses it back finds it.
  OwnAdapter->RegisterSourceUnit(CurrentUnitName, {}, {});
  const std::string saved_unit = CurrentUnitName;
  const std::string saved_source = GetSourceText();
  const TUnitSection saved_section = UnitSection;
  SaveParserState();
  const auto restore = [&] {
    CurrentUnitName = saved_unit;
    lexer_.SetSource(saved_source);
    UnitSection = saved_section;
    RestoreParserState();
  };
  try {
    std::string text;
    if (!ProvideUnitSource(unit_name, text))
      RaiseInterpreterError(errc::UnitNotFound, TokenStartPosition(), unit_name);
    CurrentUnitName = unit_name;
    lexer_.SetSource(std::move(text));
    UnitSection = TUnitSection::None;
    FetchNextToken();
    if (CurrentKind != KwUnit) RaiseExpected("'unit'");
    ParseUnitBody();
  } catch (std::exception& e) {
    AttachError(e, CurrentUnitName);
    // The error is tagged with the used unit's name before restore switches back to the using
    // unit.
    restore();
    throw;
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Without a handler no unit can be found. Otherwise the handler fills `source`, and the unit
// counts as found only when the handler sets `done`.
bool TScriptUnit::ProvideUnitSource(const std::string& unit_name, std::string& source) {
  if (!OnGetUnitSource) return false;
  bool done = false;
  source.clear();
  OnGetUnitSource(unit_name, source, done);
  return done;
}

// Reads 'Name = class(...)' or 'Name = record'. Any other right side is rejected.
void TScriptUnit::ParseTypeDeclaration() {
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
  const std::string type_name = TokenValueText();
  FetchNextToken();
  if (CurrentKind != OpEqual) RaiseExpected("'='");
  FetchNextToken();
  if (CurrentKind == KwClass) {
    ParseClassDeclaration(type_name);
  } else if (CurrentKind == KwRecord) {
    ParseRecordDeclaration(type_name);
  } else {
    RaiseExpectedWord(errc::WordClassDeclaration);
  }
}

// The ancestor name in parentheses is required but only checked to be an identifier. Fields go
// into the class's variable list, whether they come straight after the header or after a
// visibility keyword. Method headers are read and dropped, and the class is registered once 'end;'
// is reached.
void TScriptUnit::ParseClassDeclaration(const std::string& type_name) {
  FetchNextToken();
  if (CurrentKind != LeftParen) RaiseExpected("'('");
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
  FetchNextToken();
  if (CurrentKind != RightParen) RaiseExpected("')'");
  auto entry = std::make_unique<TScriptClass>();
  entry->UnitName = CurrentUnitName;
  entry->Identifier = type_name;
  const auto field_section = [&] {
    // The identifier is pushed back so that the section's own first fetch returns it. The fetch
    // afterwards moves past the last token the section leaves current.
    PushBackToken();
    DeclareVarSection(&DeclareField, &entry->Variables);
    FetchNextToken();
  };
  FetchNextToken();
  if (CurrentKind == Identifier) field_section();
  for (;;) {
    switch (CurrentKind) {
      case EndOfSource:
        RaiseExpected("'end'");
      case KwEnd:
        FetchNextToken();
        if (CurrentKind != Semicolon) RaiseExpected("';'");
        OwnAdapter->RegisterSourceClass(std::move(entry));
        return;
      case KwFunction:
      case KwProcedure: {
        // Methods are declared by their bodies, written as Class.Name; the header here is read only.
        TScriptFunctionDesc header;
        ParseFunctionHeader(header);
        FetchNextToken();
        break;
      }
      case KwPublic:
      case KwPrivate:
      case KwProtected:
      case KwPublished:
        FetchNextToken();
        if (CurrentKind == Identifier) field_section();
        break;
      default:
        RaiseExpectedWord(errc::WordDeclaration);
    }
  }
}

// Fields are read by DeclareVarSection into the new record type. The record must be followed by
// 'end;' before it is appended to the adapter.
void TScriptUnit::ParseRecordDeclaration(const std::string& type_name) {
  auto record_type = std::make_shared<TScriptRecord>();
  record_type->UnitName = CurrentUnitName;
  record_type->Identifier = type_name;
  DeclareVarSection(&AddRecordField, record_type.get());
  FetchNextToken();
  if (CurrentKind != KwEnd) RaiseExpected("'end'");
  FetchNextToken();
  if (CurrentKind != Semicolon) RaiseExpected("';'");
  OwnAdapter->AppendRecordType(std::move(record_type));
}

// BodyStart is the position just after the header's ';'. An external declaration is registered as
// such. In the interface section only the header is read. Otherwise the body is passed over up to
// its 'end', and its range is registered.
void TScriptUnit::ParseFunctionDeclaration() {
  TScriptFunctionDesc desc;
  ParseFunctionHeader(desc);
  desc.BodyStart = CurrentPosition();
  FetchNextToken();
  if (CurrentKind == KwExternal) {
    ParseExternalDeclaration(desc);
    return;
  }
  if (UnitSection == TUnitSection::Interface) {
    // Only a header: the caller goes on right after its ";".
    GotoPosition(desc.BodyStart);
    // Setting the kind and text by hand makes the state look as if ';' had just been read, which
    // is what ParseUnitItem checks for.
    CurrentKind = Semicolon;
    TokenText = ";";
    return;
  }
  // Everything before 'begin' is passed over; only the span of the block is recorded.
  PassUntilKind(KwBegin);
  PassBlock();
  desc.BodyEnd = TokenStartPosition();
  desc.UnitName = CurrentUnitName;
  OwnAdapter->RegisterSourceFunction(desc);
}

// Reads the library and then either 'name <string>' or 'index <integer>'. The library may be a
// string constant, or an identifier whose current value is converted to text. With the name form,
// the index stays -1.
void TScriptUnit::ParseExternalDeclaration(TScriptFunctionDesc& desc) {
  FetchNextToken();
  std::string library;
  if (CurrentKind == StringConst) {
    library = TokenValueText();
  } else if (CurrentKind == Identifier) {
    const std::string name = TokenValueText();
    Variant value;
    CurrentArgs->Clear();
    if (!GetIdentifierValue(name, value, *CurrentArgs))
      RaiseInterpreterError(errc::UndeclaredIdentifier, TokenStartPosition(), name);
    library = pv::ToString(value);
  } else {
    RaiseExpectedWord(errc::WordStringConstant);
  }
  // The expected text names both words, joined by ExpectedOrText.
  std::string name_or_index = "'name";
  name_or_index += ExpectedOrText;
  name_or_index += "index'";
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpected(name_or_index);
  std::string function_name;
  std::int32_t function_index = -1;
  if (SameIdentifier(TokenText, "name")) {
    FetchNextToken();
    if (CurrentKind != StringConst) RaiseExpectedWord(errc::WordStringConstant);
    function_name = TokenValueText();
  } else if (SameIdentifier(TokenText, "index")) {
    FetchNextToken();
    if (CurrentKind != IntegerConst) RaiseExpectedWord(errc::WordIntegerConstant);
    function_index = TokenValue.RawInteger();
  } else {
    RaiseExpected(name_or_index);
  }
  OwnAdapter->RegisterExternalFunction(CurrentUnitName, desc.Identifier, nullptr, library, function_name,
                                       function_index, desc.ParamCount, desc.ParamTypes, desc.ResultType);
  FetchNextToken();
}

// Fills desc from 'Name' or 'Class.Name', the optional parameter list and, for a function, ':
// Type'. It ends with the ';' current, and for a procedure ResultType stays 0.
void TScriptUnit::ParseFunctionHeader(TScriptFunctionDesc& desc) {
  const bool is_function = CurrentKind == KwFunction;
  FetchNextToken();
  if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
  desc.Identifier = TokenValueText();
  FetchNextToken();
  if (CurrentKind == Dot) {
    desc.ClassIdentifier = std::move(desc.Identifier);
    FetchNextToken();
    if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
    desc.Identifier = TokenValueText();
    FetchNextToken();
  }
  desc.ResultType = 0;
  desc.ParamCount = 0;
  if (CurrentKind == LeftParen) {
    ParseParameterList(desc);
    FetchNextToken();
  }
  if (is_function) {
    if (CurrentKind != Colon) RaiseExpected("':'");
    FetchNextToken();
    if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
    desc.ResultTypeName = TokenValueText();
    ParseDeclaredType(desc.ResultDataType);
    const VarType code = desc.ResultDataType->TypeCode();
    // An unknown or untyped result takes any value.
    desc.ResultType = code == 0 ? pv::varVariant : code;
    FetchNextToken();
  }
  if (CurrentKind != Semicolon) RaiseExpected("';'");
}

// Parameters come in groups such as 'var a, b: integer'. Every name in a group gets the same type
// code ORed with the var or const flag; for example 'const s: string' gives varString |
// kConstParamFlag. Without ': Type' the code is 0, so only the flag remains.
void TScriptUnit::ParseParameterList(TScriptFunctionDesc& desc) {
  FetchNextToken();
  if (CurrentKind == RightParen) return;
  for (;;) {
    VarType flag = 0;
    if (CurrentKind == KwVar) {
      flag = kVarParamFlag;
      FetchNextToken();
    } else if (CurrentKind == KwConst) {
      flag = kConstParamFlag;
      FetchNextToken();
    }
    const std::int32_t group_start = desc.ParamCount;
    for (;;) {
      if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
      // A function has room for 33 parameters; the list must end there.
      if (desc.ParamCount >= kScriptArgLimit) RaiseExpected("')'");
      desc.ParamNames[desc.ParamCount++] = TokenValueText();
      FetchNextToken();
      if (CurrentKind != Comma) break;
      FetchNextToken();
    }
    std::string type_name;
    VarType code = 0;
    if (CurrentKind == Colon) {
      FetchNextToken();
      if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
      type_name = TokenValueText();
      code = VarTypeOfTypeName(type_name);
      // Whatever follows the type name (a default value, say) is ignored.
      FetchNextToken();
      while (CurrentKind != Semicolon && CurrentKind != RightParen) {
        if (CurrentKind == EndOfSource) RaiseExpected("')'");
        FetchNextToken();
      }
    }
    for (std::int32_t i = group_start; i < desc.ParamCount; ++i) {
      desc.ParamTypes[i] = static_cast<VarType>(code | flag);
      desc.ParamTypeNames[i] = type_name;
    }
    // A ';' separates groups, while ')' ends the list and stays current for the caller.
    if (CurrentKind == RightParen) return;
    if (CurrentKind != Semicolon) RaiseExpected("')'");
    FetchNextToken();
  }
}

}  // namespace interpreter
