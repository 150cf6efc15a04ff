#pragma once
// Message templates of the interpreter's errors, by code, and the further texts used as their
// arguments.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace interpreter {

struct TScriptErrorsDescr {
  std::int32_t Code;
  std::string_view Text;
};

extern const std::array<TScriptErrorsDescr, 53> InterpreterErrorTable;

// Text of the first row with the given code; `text` stays as it was when no row has it.
void ErrorMessageOf(std::int32_t code, std::string& text);

// Error codes that other parts of the interpreter raise or format by name.
namespace errc {
inline constexpr std::int32_t UnknownError = 1;
inline constexpr std::int32_t InternalError = 2;
inline constexpr std::int32_t UserBreak = 3;
inline constexpr std::int32_t ReRaiseOutsideHandler = 4;
inline constexpr std::int32_t ErrorInUnit = 5;
inline constexpr std::int32_t ExternalErrorInUnit = 6;
inline constexpr std::int32_t ExpressionTooComplex = 8;
inline constexpr std::int32_t RecordNotDefined = 31;
inline constexpr std::int32_t TypeMismatch = 53;
inline constexpr std::int32_t MainUndefined = 55;
inline constexpr std::int32_t UnitNotFound = 56;
inline constexpr std::int32_t EventNotRegistered = 57;
inline constexpr std::int32_t FormFileNotFound = 58;
inline constexpr std::int32_t ErrorInRemark = 101;
inline constexpr std::int32_t Expected = 103;
inline constexpr std::int32_t UndeclaredIdentifier = 104;
inline constexpr std::int32_t BooleanRequired = 105;
inline constexpr std::int32_t ClassTypeRequired = 106;
inline constexpr std::int32_t IntegerRequired = 108;
inline constexpr std::int32_t RecordObjectOrClassRequired = 109;
inline constexpr std::int32_t MissingOperator = 110;
inline constexpr std::int32_t IdentifierRedeclared = 111;
inline constexpr std::int32_t IndexOutOfBounds = 171;
inline constexpr std::int32_t TooManyArrayBounds = 172;
inline constexpr std::int32_t NotEnoughArrayBounds = 173;
inline constexpr std::int32_t InvalidArrayDimension = 174;
inline constexpr std::int32_t InvalidArrayRange = 175;
inline constexpr std::int32_t ArrayTypeRequired = 176;
inline constexpr std::int32_t TooManyParameters = 181;
inline constexpr std::int32_t NotEnoughParameters = 182;
inline constexpr std::int32_t LibraryLoadError = 184;
inline constexpr std::int32_t ExternalArgumentType = 185;
inline constexpr std::int32_t ExternalResultType = 186;
inline constexpr std::int32_t ProcAddressError = 187;
inline constexpr std::int32_t MethodArgumentType = 188;
inline constexpr std::int32_t MethodResultType = 189;
inline constexpr std::int32_t CallingConvention = 190;
inline constexpr std::int32_t AutomationCallFailed = 201;
// Words for the first and second arguments of error 103.
inline constexpr std::int32_t WordExpression = 301;
inline constexpr std::int32_t WordIdentifier = 302;
inline constexpr std::int32_t WordDeclaration = 303;
inline constexpr std::int32_t WordEndOfFile = 304;
inline constexpr std::int32_t WordClassDeclaration = 305;
inline constexpr std::int32_t WordIntegerConstant = 306;
inline constexpr std::int32_t WordIntegerValue = 307;
inline constexpr std::int32_t WordStringConstant = 308;
inline constexpr std::int32_t WordStatement = 309;
}  // namespace errc

// Texts that the errors above take as arguments.
inline constexpr std::string_view UnknownRecordTypeText = "Unknown RecordType";
inline constexpr std::string_view ArrayToArrayAssignmentText = "Array to array assignment";
inline constexpr std::string_view StructuredParameterText =
    "Array and Record types are not allowed as procedure/function parameter";
inline constexpr std::string_view NotImplementedText = "not implemented";
inline constexpr std::string_view RangeCheckErrorText = "Range check error";
inline constexpr std::string_view ExpectedOrText = "' or '";

}  // namespace interpreter
