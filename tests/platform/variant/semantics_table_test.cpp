// Runs the tables of cases of docs/variant-semantics.md: every table after a marker comment is read
// row by row and checked against the operations, so the rules written there and the code agree.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/variant/conversion.h"
#include "platform/variant/custom_kinds.h"
#include "platform/variant/errors.h"
#include "platform/variant/operations.h"
#include "tests/testlib/doc_tables.h"

namespace platform::variant {
namespace {

using testlib::DocRow;
using testlib::DocTable;
using testlib::NotationText;
using testlib::Plain;

// The document is read once, on first use, and the same tables serve every later test. The path
// starts with the KESTRUM_DOCS macro.
const std::vector<DocTable>& Tables() {
  static const std::vector<DocTable> tables = testlib::ReadDocTables(KESTRUM_DOCS "/variant-semantics.md");
  return tables;
}

// Returns only the tables that follow a marker comment with this name, e.g. "binary".
std::vector<const DocTable*> TablesOf(const std::string& marker) {
  return testlib::TablesMarked(Tables(), marker);
}

// --- The notation of values, kinds and results ---

double NotationDouble(const std::string& text) {
  // The whole text must be one number. A parse error or leftover characters records a failure, and
  // the test goes on with 0, since from_chars leaves v unchanged on error.
  double v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) ADD_FAILURE() << "bad number " << text;
  return v;
}

std::int64_t NotationInteger(const std::string& text) {
  std::int64_t v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) ADD_FAILURE() << "bad integer " << text;
  return v;
}

// "1.2345" read exactly into ten-thousandths.
Currency NotationCurrency(const std::string& text) {
  // For example, "-1.5" gives digits "1.5", whole "1" and fraction "5", padded to "5000", so the
  // magnitude is 15000 and the result is scaled -15000. Negating in unsigned arithmetic lets a
  // magnitude of 2^63 become kMin without signed overflow.
  const bool negative = text.starts_with('-');
  const std::string digits = negative ? text.substr(1) : text;
  const auto point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  if (fraction.size() > 4) ADD_FAILURE() << "more than four decimals in " << text;
  fraction.resize(4, '0');
  const std::uint64_t magnitude = static_cast<std::uint64_t>(NotationInteger(whole)) * 10000 +
                                  static_cast<std::uint64_t>(NotationInteger(fraction));
  return Currency::FromScaled(negative ? static_cast<std::int64_t>(0 - magnitude)
                                       : static_cast<std::int64_t>(magnitude));
}

// A cell is "Empty", "Null", or a kind, a space and a literal, e.g. "Integer 7". Kinds whose
// literal is text, a Boolean or a real number are handled first. The rest share one integer parse,
// which is then narrowed with a cast to the kind's width.
Variant ParseValue(const std::string& cell) {
  const std::string text = Plain(cell);
  if (text == "Empty") return Variant();
  if (text == "Null") return Variant::Null();
  const auto space = text.find(' ');
  const std::string kind = text.substr(0, space);
  const std::string literal = space == std::string::npos ? "" : text.substr(space + 1);
  if (kind == "String") return Variant::FromString(NotationText(literal));
  if (kind == "Boolean") {
    if (literal != "True" && literal != "False") ADD_FAILURE() << "bad Boolean " << literal;
    return Variant::FromBoolean(literal == "True");
  }
  if (kind == "Double") return Variant::FromDouble(NotationDouble(literal));
  if (kind == "Single") return Variant::FromSingle(static_cast<float>(NotationDouble(literal)));
  if (kind == "Date") return Variant::FromDate(NotationDouble(literal));
  if (kind == "Currency") return Variant::FromCurrency(NotationCurrency(literal));
  // The Set kind's code comes from SetKindCode, and the parsed integer becomes its payload word.
  if (kind == "Set")
    return Variant::FromCustomWord(SetKindCode(), static_cast<std::uint64_t>(NotationInteger(literal)));
  const std::int64_t n = NotationInteger(literal);
  if (kind == "Integer") return Variant::FromInteger(static_cast<std::int32_t>(n));
  if (kind == "Int64") return Variant::FromInt64(n);
  if (kind == "Smallint") return Variant::FromSmallint(static_cast<std::int16_t>(n));
  if (kind == "ShortInt") return Variant::FromShortInt(static_cast<std::int8_t>(n));
  if (kind == "Byte") return Variant::FromByte(static_cast<std::uint8_t>(n));
  if (kind == "Word") return Variant::FromWord(static_cast<std::uint16_t>(n));
  if (kind == "LongWord") return Variant::FromLongWord(static_cast<std::uint32_t>(n));
  // An unknown kind records a failure and gives Empty, so the row still runs and reports its
  // mismatch.
  ADD_FAILURE() << "unknown value notation " << cell;
  return Variant();
}

VarType ParseKind(const std::string& cell) {
  const std::string text = Plain(cell);
  // A "$" prefix gives a raw type code in hexadecimal, which reaches codes the name map lacks.
  if (text.starts_with('$')) return static_cast<VarType>(std::stoi(text.substr(1), nullptr, 16));
  static const std::map<std::string, VarType> kKinds = {
      {"Empty", varEmpty},   {"Null", varNull},       {"Smallint", varSmallint}, {"Integer", varInteger},
      {"Single", varSingle}, {"Double", varDouble},   {"Currency", varCurrency}, {"Date", varDate},
      {"OleStr", varOleStr}, {"Boolean", varBoolean}, {"Variant", varVariant},   {"ShortInt", varShortInt},
      {"Byte", varByte},     {"Word", varWord},       {"LongWord", varLongWord}, {"Int64", varInt64},
      {"String", varString}};
  if (text == "Set") return SetKindCode();
  const auto it = kKinds.find(text);
  if (it == kKinds.end()) ADD_FAILURE() << "unknown kind " << cell;
  // An unknown name records a failure and gives varError, so the conversion row still runs.
  return it == kKinds.end() ? varError : it->second;
}

// A value as the notation writes it, for messages and for comparing results exactly.
std::string Describe(const Variant& v) {
  // Writes the kind's name, then the payload in one fixed form. Double and Date use the shortest
  // text that reads back exactly, Currency uses its scaled integer, and any other kind uses its
  // payload word as a signed 64-bit number. Two outcomes are then equal as strings only when both
  // kind and value match.
  const VarType t = v.Type();
  std::ostringstream out;
  out << VarTypeAsText(t);
  switch (t) {
    case varEmpty:
    case varNull:
      break;
    case varString:
      out << " \"" << v.RawString() << '"';
      break;
    case varBoolean:
      out << (v.RawBoolean() ? " True" : " False");
      break;
    case varDouble:
    case varDate: {
      char buf[64];
      const auto res = std::to_chars(buf, buf + sizeof buf, v.RawDouble());
      out << ' ' << std::string(buf, res.ptr);
      break;
    }
    case varSingle:
      out << ' ' << v.RawSingle();
      break;
    case varCurrency:
      out << " scaled " << v.RawCurrency().Scaled();
      break;
    default:
      out << ' ' << static_cast<std::int64_t>(v.PayloadWord());
      break;
  }
  return out.str();
}

// Runs an operation and names its outcome: the value as Describe writes it, or the error class.
template <class Fn>
std::string Outcome(Fn fn) {
  // Each error class listed is reduced to its name. Any other exception leaves Outcome uncaught,
  // and gtest reports it as a failure of the test.
  try {
    return Describe(fn());
  } catch (const TypeCastError&) {
    return "TypeCastError";
  } catch (const OverflowError&) {
    return "OverflowError";
  } catch (const InvalidOperationError&) {
    return "InvalidOperationError";
  } catch (const BadIndexError&) {
    return "BadIndexError";
  } catch (const BadTypeError&) {
    return "BadTypeError";
  } catch (const DivisionByZeroError&) {
    return "DivisionByZeroError";
  } catch (const ArithmeticOverflowError&) {
    return "ArithmeticOverflowError";
  }
}

// An outcome is taken as an error name purely by its "Error" suffix.
bool IsErrorName(const std::string& s) {
  return s.ends_with("Error");
}

std::string Expected(const std::string& cell) {
  const std::string text = Plain(cell);
  // The expected value is parsed and then described again, so it compares in the form Outcome
  // produces. For example, "Double 2.50" becomes "Double 2.5".
  return IsErrorName(text) ? text : Describe(ParseValue(text));
}

std::optional<BinaryOperator> ArithmeticOperator(const std::string& op) {
  static const std::map<std::string, BinaryOperator> kOps = {
      {"+", BinaryOperator::kAdd},         {"-", BinaryOperator::kSubtract},
      {"*", BinaryOperator::kMultiply},    {"/", BinaryOperator::kDivide},
      {"div", BinaryOperator::kIntDivide}, {"mod", BinaryOperator::kModulus},
      {"shl", BinaryOperator::kShiftLeft}, {"shr", BinaryOperator::kShiftRight},
      {"and", BinaryOperator::kAnd},       {"or", BinaryOperator::kOr},
      {"xor", BinaryOperator::kXor}};
  const auto it = kOps.find(op);
  if (it == kOps.end()) return std::nullopt;
  return it->second;
}

std::optional<ComparisonOperator> ComparisonOf(const std::string& op) {
  static const std::map<std::string, ComparisonOperator> kOps = {
      {"=", ComparisonOperator::kEqual},   {"<>", ComparisonOperator::kNotEqual},
      {"<", ComparisonOperator::kLess},    {"<=", ComparisonOperator::kLessEqual},
      {">", ComparisonOperator::kGreater}, {">=", ComparisonOperator::kGreaterEqual}};
  const auto it = kOps.find(op);
  if (it == kOps.end()) return std::nullopt;
  return it->second;
}

std::string RunBinary(const std::string& op, const Variant& l, const Variant& r) {
  // Arithmetic symbols are tried first. The two maps share no key, so the order never changes
  // which operation runs.
  if (const auto a = ArithmeticOperator(op)) return Outcome([&] { return BinaryOperation(*a, l, r); });
  if (const auto c = ComparisonOf(op)) return Outcome([&] { return CompareValue(*c, l, r); });
  ADD_FAILURE() << "unknown operator " << op;
  return {};
}

std::string Where(const DocRow& row) {
  return testlib::Where("docs/variant-semantics.md", row);
}

// Guards the other table tests: a marker renamed in the document would leave its test looping over
// nothing and passing.
TEST(VariantSemanticsTable, EveryKindOfTableIsPresent) {
  for (const char* marker : {"samples", "matrix", "binary", "unary", "convert"}) {
    const auto tables = TablesOf(marker);
    ASSERT_FALSE(tables.empty()) << "no table marked " << marker;
    for (const DocTable* t : tables) EXPECT_FALSE(t->rows.empty()) << "empty table marked " << marker;
  }
}

// Samples tables map a name in column 0 to a value in column 1. In a matrix, row and column
// headers name samples, and each cell gives the result kind, or error name, of every listed
// operator applied to the row value and the column value.
TEST(VariantSemanticsTable, ResultKindMatrices) {
  std::map<std::string, Variant> samples;
  for (const DocTable* t : TablesOf("samples")) {
    for (const DocRow& row : t->rows) samples[Plain(row.cells.at(0))] = ParseValue(row.cells.at(1));
  }
  for (const DocTable* t : TablesOf("matrix")) {
    // The corner cell lists the operators the matrix holds for, e.g. "`div`, `mod`".
    std::vector<std::string> ops;
    std::stringstream corner(Plain(t->header.at(0)));
    for (std::string op; std::getline(corner, op, ',');) ops.push_back(Plain(op));
    for (const DocRow& row : t->rows) {
      // at() throws if a row or column names no sample, and that fails the test.
      const Variant& left = samples.at(Plain(row.cells.at(0)));
      for (std::size_t c = 1; c < row.cells.size(); ++c) {
        std::string expected = Plain(row.cells[c]);
        // A trailing '*' is a mark in the document and not part of the kind.
        if (expected.ends_with('*')) expected.pop_back();
        const Variant& right = samples.at(Plain(t->header.at(c)));
        for (const std::string& op : ops) {
          const std::string outcome = RunBinary(op, left, right);
          // Only the kind is compared here: Describe's text up to its first space, e.g. "Integer"
          // from "Integer 7".
          const std::string kind = IsErrorName(outcome) ? outcome : outcome.substr(0, outcome.find(' '));
          EXPECT_EQ(kind, expected) << Where(row) << "\n  column " << t->header.at(c) << ", operator " << op;
        }
      }
    }
  }
}

// The columns are left value, operator, right value, and expected value or error name. The full
// description is compared, so kind and value must both match.
TEST(VariantSemanticsTable, BinaryCases) {
  for (const DocTable* t : TablesOf("binary")) {
    for (const DocRow& row : t->rows) {
      EXPECT_EQ(RunBinary(Plain(row.cells.at(1)), ParseValue(row.cells.at(0)), ParseValue(row.cells.at(2))),
                Expected(row.cells.at(3)))
          << Where(row);
    }
  }
}

TEST(VariantSemanticsTable, UnaryCases) {
  for (const DocTable* t : TablesOf("unary")) {
    for (const DocRow& row : t->rows) {
      const std::string op = Plain(row.cells.at(0));
      const Variant operand = ParseValue(row.cells.at(1));
      std::string outcome;
      // Only "-" and "not" are known. Any other operator leaves the outcome empty, and that then
      // fails the comparison too.
      if (op == "-") {
        outcome = Outcome([&] { return Negate(operand); });
      } else if (op == "not") {
        outcome = Outcome([&] { return Not(operand); });
      } else {
        ADD_FAILURE() << "unknown unary operator " << op;
      }
      EXPECT_EQ(outcome, Expected(row.cells.at(2))) << Where(row);
    }
  }
}

// The columns are value, target kind and expected outcome. The target may be a name or a raw "$"
// code read by ParseKind.
TEST(VariantSemanticsTable, ConversionCases) {
  for (const DocTable* t : TablesOf("convert")) {
    for (const DocRow& row : t->rows) {
      const Variant value = ParseValue(row.cells.at(0));
      const VarType target = ParseKind(row.cells.at(1));
      EXPECT_EQ(Outcome([&] { return VarAsType(value, target); }), Expected(row.cells.at(2))) << Where(row);
    }
  }
}

}  // namespace
}  // namespace platform::variant
