/*
 * Runs one expression: RunSource resets the run state through InitRun, reads the first token and
 * evaluates. Tokens come from the lexer one at a time, and one token can be pushed back. Constants
 * become values as they are read, while an identifier's text is kept and turned into a string
 * value only when asked for. Names resolve first in this interpreter's own adapter, then in the
 * global one when that is a different object, and last through the OnGetValue or OnSetValue hooks,
 * which mark that the outside was reached.
 */
#include "interpreter/script_expression.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "interpreter/error_table.h"
#include "interpreter/script_adapter.h"
#include "interpreter/token_classify.h"
#include "interpreter/values.h"
#include "platform/text/excerpt.h"
#include "platform/text/numbers.h"
#include "platform/variant/conversion.h"

namespace interpreter {

namespace {

// Decimal digits up to 2147483647, or "$" and up to 32 significant bits of hexadecimal digits taken
// as a signed pattern; anything larger is error 2.
std::int32_t IntegerConstantValue(const std::string& text) {
  // Hexadecimal is accepted and spaces are not; a parse failure of any kind raises the internal
  // error with an excerpt of the text.
  std::int32_t value = 0;
  if (platform::text::ParseInt32(text, {.spaces = platform::text::Spaces::kNone, .hexadecimal = true},
                                 &value) != platform::text::ParseResult::kOk)
    RaiseInterpreterError(errc::InternalError, -1,
                          "integer constant out of range: " + platform::text::Excerpt(text));
  return value;
}

// A real constant is read with "." as the decimal separator, whatever the system's number format.
// The text is digits with one "."; up to 15 significant digits and 22 decimals the quotient of two
// exact doubles is the correctly rounded value, which covers what rules write.
double RealConstantValue(const std::string& text) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t mantissa = 0;
  int digits = 0;
  int decimals = 0;
  bool after_point = false;
  for (const char c : text) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    // Leading zeros are not counted: in "0.001" only the 1 is significant, so the mantissa is 1
    // with 3 decimals and the result is 1 / 1e3.
    if (mantissa != 0 || c != '0') ++digits;
    mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    if (after_point) ++decimals;
    // Stopping at 16 significant digits keeps the mantissa below 1e16, well within 64 bits, and
    // the decimals within the table's 1e22.
    if (digits > 15 || decimals > 22) break;
  }
  // For "12.50" the mantissa is 1250 with 2 decimals, giving 1250 / 100 = 12.5.
  if (digits <= 15 && decimals <= 22) return static_cast<double>(mantissa) / kPowersOfTen[decimals];
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    RaiseInterpreterError(errc::InternalError, -1,
                          "real constant out of range: " + platform::text::Excerpt(text));
  return value;
}

}  // namespace

TScriptExpression::TScriptExpression() : OwnAdapter(CreateOwnAdapter()), GlobalAdapterRef(GlobalAdapter()) {}

TScriptExpression::~TScriptExpression() = default;

std::unique_ptr<TScriptAdapter> TScriptExpression::CreateOwnAdapter() {
  return std::make_unique<TScriptAdapter>();
}

void TScriptExpression::SetSourceText(std::string text) {
  lexer_.SetSource(std::move(text));
  SourceTextChanged();
}

void TScriptExpression::InitRun() {
  ResultValue.Clear();
  StackTop = -1;
  lexer_.ResetToStart();
  PushedBack = false;
  CurrentArgs = &OwnArgs;
  // Entries that a previous run registered in the own adapter are dropped, so each run starts from
  // the same names.
  OwnAdapter->ClearRegisteredEntries();
  RecordedError.Clear();
  member_owner_ = nullptr;
  statement_identifier_ = false;
  assignment_target_owner_.Clear();
  OutsideReached = false;
}

void TScriptExpression::RunSource() {
  InitRun();
  FetchNextToken();
  EvaluateExpression(ResultValue);
}

void TScriptExpression::AttachError(std::exception& error, std::string_view unit_name) {
  AttachErrorPosition(RecordedError, Site(), error, unit_name);
}

TScriptExpression::NestingGuard::NestingGuard(TScriptExpression& owner) : owner_(owner) {
  // The depth is checked before it is raised, so it never goes past kMaxNestingDepth.
  if (owner_.nesting_depth_ >= kMaxNestingDepth) RaiseInterpreterError(kStackOverflowCode, -1);
  ++owner_.nesting_depth_;
}

// --- Tokens ---

void TScriptExpression::ReadToken() {
  lexer_.ScanRawToken(TokenText);
  CurrentKind = ClassifyToken(TokenText);
  switch (CurrentKind) {
    case IntegerConst:
      TokenValue = Variant::FromInteger(IntegerConstantValue(TokenText));
      token_value_is_name_ = false;
      break;
    case RealConst:
      TokenValue = Variant::FromDouble(RealConstantValue(TokenText));
      token_value_is_name_ = false;
      break;
    case StringConst:
      TokenValue = Variant::FromString(std::string_view(TokenText).substr(1, TokenText.size() - 2));
      token_value_is_name_ = false;
      break;
    case Identifier:
    case KwArray:
      // Only the text is kept; CurrentTokenValue builds the string value on demand, and
      // TokenValueText reads the name directly.
      token_name_ = TokenText;
      token_value_is_name_ = true;
      break;
    case KwFalse:
      TokenValue = Variant::FromBoolean(false);
      token_value_is_name_ = false;
      break;
    case KwTrue:
      TokenValue = Variant::FromBoolean(true);
      token_value_is_name_ = false;
      break;
    default:
      break;  // the value of an earlier token stays
  }
}

void TScriptExpression::FetchNextToken() {
  if (PushedBack) {
    // A pushed-back token is delivered again as it stands, and PreviousKind is left unchanged.
    PushedBack = false;
    return;
  }
  PreviousKind = CurrentKind;
  ReadToken();
}

void TScriptExpression::PushBackToken() {
  // Only one token can be held back, so a second push-back before the next fetch is an internal
  // error.
  if (PushedBack) RaiseInterpreterError(errc::InternalError, -1, "a token pushed back twice");
  PushedBack = true;
}

void TScriptExpression::GotoPosition(std::int32_t offset) {
  lexer_.SetPosition(offset);
  // A held-back token belongs to the old position, so it is dropped.
  PushedBack = false;
}

const Variant& TScriptExpression::CurrentTokenValue() {
  if (token_value_is_name_) {
    TokenValue = Variant::FromString(token_name_);
    token_value_is_name_ = false;
  }
  return TokenValue;
}

std::string TScriptExpression::TokenValueText() const {
  if (token_value_is_name_) return token_name_;
  if (TokenValue.IsString()) return std::string(TokenValue.RawString());
  return platform::variant::ToString(TokenValue);
}

std::int32_t TScriptExpression::TokenStartPosition() const {
  // Subtracting the token's length from the current position gives its start, clamped at 0.
  const std::int32_t start = CurrentPosition() - static_cast<std::int32_t>(TokenText.size());
  return start < 0 ? 0 : start;
}

void TScriptExpression::RaiseExpected(std::string_view expected) {
  std::string found;
  // An empty token text is reported with the end-of-file word, any other token with its text in
  // quotes.
  if (TokenText.empty()) {
    ErrorMessageOf(errc::WordEndOfFile, found);
  } else {
    found.reserve(TokenText.size() + 2);
    found += '\'';
    found += TokenText;
    found += '\'';
  }
  RaiseInterpreterError(errc::Expected, TokenStartPosition(), std::string(expected), std::move(found));
}

void TScriptExpression::RaiseExpectedWord(std::int32_t word_code) {
  std::string word;
  ErrorMessageOf(word_code, word);
  RaiseExpected(word);
}

// --- Resolution hooks ---

bool TScriptExpression::GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) {
  bool found;
  try {
    found =
        OwnAdapter->ResolveGet(this, identifier, value, args) ||
        (GlobalAdapterRef != OwnAdapter.get() && GlobalAdapterRef->ResolveGet(this, identifier, value, args));
  } catch (std::exception& e) {
    // An adapter error gets its position and is recorded; with no unit name it is not yet located,
    // and it propagates on.
    AttachError(e, {});
    throw;
  }
  // The host hook runs only when neither adapter resolved the name, and OutsideReached marks that
  // it was asked.
  if (!found && OnGetValue) {
    OutsideReached = true;
    OnGetValue(*this, identifier, value, args, found);
  }
  return found;
}

bool TScriptExpression::SetIdentifierValue(const std::string& identifier, const Variant& value,
                                           TScriptArgs& args) {
  bool found;
  try {
    found =
        OwnAdapter->ResolveSet(this, identifier, value, args) ||
        (GlobalAdapterRef != OwnAdapter.get() && GlobalAdapterRef->ResolveSet(this, identifier, value, args));
  } catch (EScriptError& e) {
    // On a failed set the error's position is overwritten with the start of the current token.
    e.Position = TokenStartPosition();
    throw;
  }
  if (!found && OnSetValue) {
    OutsideReached = true;
    OnSetValue(*this, identifier, value, args, found);
  }
  return found;
}

}  // namespace interpreter
