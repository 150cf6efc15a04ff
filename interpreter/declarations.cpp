// var and const sections and declared types.

#include <memory>

#include "interpreter/error_table.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_arrays.h"
#include "interpreter/script_function.h"
#include "interpreter/script_records.h"
#include "interpreter/type_names.h"
#include "platform/text/numbers.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// A code outside the nine in kShared, such as varCurrency, gets a new instance on every call.
ScriptDataTypeRef SimpleDataType(VarType code) {
  // A simple data type is only its code and never changes: one shared instance per code of the
  // simple type names serves every declaration of every interpreter.
  static const ScriptDataTypeRef kShared[] = {
      MakeSimpleDataType(pv::varEmpty),   MakeSimpleDataType(pv::varSmallint),
      MakeSimpleDataType(pv::varInteger), MakeSimpleDataType(pv::varDouble),
      MakeSimpleDataType(pv::varDate),    MakeSimpleDataType(pv::varBoolean),
      MakeSimpleDataType(pv::varVariant), MakeSimpleDataType(pv::varByte),
      MakeSimpleDataType(pv::varString)};
  for (const ScriptDataTypeRef& shared : kShared)
    if (shared->TypeCode() == code) return shared;
  return MakeSimpleDataType(code);
}

}  // namespace

// Parses groups like "a, b: Integer;" until the token after a ';' is not an identifier, and calls
// callback once per name. The first fetch reads the first name, so the token before it must be
// current on entry.
void TScriptFunction::DeclareVarSection(TDeclareCallback callback, void* target) {
  for (;;) {
    DeclNames.clear();
    for (;;) {
      FetchNextToken();
      if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
      DeclNames.push_back(TokenValueText());
      FetchNextToken();
      if (CurrentKind != Comma) break;
    }
    if (CurrentKind != Colon) RaiseExpected("':'");
    FetchNextToken();
    // Takes only the first token of the type as its text, before ParseDeclaredType reads further.
    const std::string type_name = TokenValueText();
    ScriptDataTypeRef data_type;
    ParseDeclaredType(data_type);
    for (const std::string& name : DeclNames) {
      // Each variable gets its own initial value, so a record or array instance of its own.
      Variant value;
      data_type->InitValue(value);
      callback(target, CurrentUnitName, name, type_name, data_type->TypeCode(), value, data_type);
    }
    DeclNames.clear();
    // ParseDeclaredType leaves the last token of the type current, so one more fetch reaches the
    // ';'.
    FetchNextToken();
    if (CurrentKind != Semicolon) RaiseExpected("';'");
    // Looks one token ahead: an identifier starts the next group. Any other token is pushed back
    // for the caller and ends the section.
    FetchNextToken();
    PushBackToken();
    if (CurrentKind != Identifier) return;
  }
}

void TScriptFunction::DeclareConstSection(TDeclareCallback callback, void* target) {
  for (;;) {
    FetchNextToken();
    if (CurrentKind != Identifier) RaiseExpectedWord(errc::WordIdentifier);
    const std::string name = TokenValueText();
    FetchNextToken();
    if (CurrentKind != OpEqual) RaiseExpected("=");
    FetchNextToken();
    Variant value;
    EvaluateExpression(value);
    // Constants carry no type name and code 0. Their data type follows the evaluated value, so a
    // string value gets the shared varString type.
    callback(target, CurrentUnitName, name, std::string(), 0, value, SimpleDataType(value.Type()));
    // EvaluateExpression leaves the token after the expression current, so no fetch comes before
    // this check.
    if (CurrentKind != Semicolon) RaiseExpected("';'");
    FetchNextToken();
    PushBackToken();
    if (CurrentKind != Identifier) return;
  }
}

// Reads an optional minus and one number, with leading spaces allowed. "$10" gives 16 and "-$10"
// gives -16.
std::int32_t TScriptFunction::ReadArrayBound() {
  FetchNextToken();
  bool negative = false;
  if (CurrentKind == OpMinus) {
    negative = true;
    FetchNextToken();
  }
  // The platform's strict conversion, so "$" and hexadecimal digits make a bound too.
  std::int32_t bound = 0;
  if (platform::text::ParseInt32(TokenText, {.spaces = platform::text::Spaces::kLeading, .hexadecimal = true},
                                 &bound) != platform::text::ParseResult::kOk)
    RaiseExpectedWord(errc::WordIntegerValue);
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(bound)) : bound;
}

// Reads either a type name or an array type. A type name is looked up as a record type, first in
// this adapter and then in the global one, else it becomes a simple type code. An array's element
// type is parsed by calling this method again, so "array[1..2] of array[0..3] of Integer" nests
// one TScriptArrayDataType in another. The NestingGuard is held on each level.
void TScriptFunction::ParseDeclaredType(ScriptDataTypeRef& data_type) {
  NestingGuard guard(*this);
  if (CurrentKind == Identifier) {
    const std::string name = TokenValueText();
    TScriptRecordRef record_type = OwnAdapter->FindRecordTypeRef(name);
    // The global adapter is asked only when it is a different adapter from this one.
    if (!record_type && GlobalAdapterRef != OwnAdapter.get())
      record_type = GlobalAdapterRef->FindRecordTypeRef(name);
    if (record_type) {
      data_type = std::make_shared<TScriptRecordDataType>(std::move(record_type));
    } else {
      data_type = SimpleDataType(VarTypeOfTypeName(name));
    }
    return;
  }
  if (CurrentKind != KwArray) RaiseExpectedWord(errc::WordIdentifier);

  TArrayBounds low{};
  TArrayBounds high{};
  std::int32_t dimensions = 0;
  FetchNextToken();
  if (CurrentKind == LeftBracket) {
    for (;;) {
      // At most kMaxArrayDimensions ranges fit in one bracket. One more raises error 174 before
      // its bounds are read.
      if (dimensions >= kMaxArrayDimensions)
        RaiseInterpreterError(errc::InvalidArrayDimension, CurrentPosition());
      low[dimensions] = ReadArrayBound();
      FetchNextToken();
      if (CurrentKind != DotDot) RaiseExpected("'..'");
      high[dimensions] = ReadArrayBound();
      // Equal bounds are allowed, so [3..3] has one element, while [5..1] raises error 175.
      if (low[dimensions] > high[dimensions])
        RaiseInterpreterError(errc::InvalidArrayRange, CurrentPosition());
      ++dimensions;
      FetchNextToken();
      if (CurrentKind == Comma) continue;
      if (CurrentKind != RightBracket) RaiseExpected("']'");
      FetchNextToken();
      if (CurrentKind != KwOf) RaiseExpected("'of'");
      break;
    }
  } else if (CurrentKind == KwOf) {
    // An open array: one dimension without elements.
    dimensions = 1;
    low[0] = 0;
    // A high bound one below the low bound gives zero elements.
    high[0] = -1;
  } else {
    // Builds the text "'[' or 'of'" for the expected-token error.
    std::string expected = "'[";
    expected += ExpectedOrText;
    expected += "of'";
    RaiseExpected(expected);
  }
  FetchNextToken();
  // The element's code comes from the type name token before that token is parsed, so it does not
  // depend on the element turning out to be a record type.
  const VarType element_code = VarTypeOfTypeName(TokenValueText());
  ScriptDataTypeRef element_type;
  ParseDeclaredType(element_type);
  data_type =
      std::make_shared<TScriptArrayDataType>(low, high, std::move(element_type), element_code, dimensions);
}

}  // namespace interpreter
