// Lexer: token texts, kinds and offsets over whole texts; classification, reserved words,
// operator priorities and name comparison.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/convert_error.h"
#include "interpreter/keyword_table.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_error.h"
#include "interpreter/script_parser.h"
#include "interpreter/token_classify.h"

namespace interpreter {
namespace {

struct Token {
  std::string text;
  int kind;
  int end;  // offset just behind the token
  bool operator==(const Token&) const = default;
};

// Google Test finds this overload by argument-dependent lookup and uses it to print a Token in
// failure messages, so an expected and an actual token list can be told apart by eye.
void PrintTo(const Token& t, std::ostream* os) {
  *os << "{\"";
  for (char c : t.text) {
    // The cast keeps bytes 128 to 255 from turning negative, so only the control bytes (NUL, CR,
    // LF and the like) are escaped and every other byte is printed as it is.
    if (static_cast<unsigned char>(c) < 32)
      *os << "\\x" << std::hex << int(c) << std::dec;
    else
      *os << c;
  }
  *os << "\", " << t.kind << ", " << t.end << "}";
}

// Every token up to and including the empty one at the end.
std::vector<Token> Scan(std::string text) {
  // The loop checks the token only after pushing it, so the list always ends with the empty token;
  // "x:=1" gives five entries, the last being {"", 0, 4}.
  TScriptParser parser;
  parser.SetSource(std::move(text));
  std::vector<Token> tokens;
  std::string token;
  do {
    parser.ScanRawToken(token);
    // The recorded offset is the parser position after the scan, which for the final empty token
    // lies behind any trailing blanks or comments: "7. " gives 2 for "7." but 3 for the empty
    // token.
    tokens.push_back({token, ClassifyToken(token), parser.GetPosition()});
  } while (!token.empty());
  return tokens;
}

struct ScanCase {
  std::string name;
  std::string text;
  std::vector<Token> tokens;
};

class LexerScan : public testing::TestWithParam<ScanCase> {};

TEST_P(LexerScan, GivesTokensKindsAndOffsets) {
  EXPECT_THAT(Scan(GetParam().text), testing::ElementsAreArray(GetParam().tokens));
}

// A one-byte string with a NUL in it, so that the cases can splice a NUL into their texts by
// concatenation; a string literal containing "\0" would be cut short at the NUL when it becomes a
// std::string.
const std::string kNul(1, '\0');

// The lambda names each instantiated test after ScanCase::name, so every name must be unique and
// valid as a Google Test name.
INSTANTIATE_TEST_SUITE_P(
    Texts, LexerScan,
    testing::Values(
        ScanCase{"AssignmentIsTwoTokens",
                 "x:=1",
                 {{"x", 10, 1}, {":", 44, 2}, {"=", 30, 3}, {"1", 11, 4}, {"", 0, 4}}},
        ScanCase{"Range", "1..3", {{"1", 11, 1}, {"..", 48, 3}, {"3", 11, 4}, {"", 0, 4}}},
        ScanCase{"RealThenRange", "1.5..2", {{"1.5", 12, 3}, {"..", 48, 5}, {"2", 11, 6}, {"", 0, 6}}},
        ScanCase{"TwoDotsInNumber", "1.2.3", {{"1.2.3", -1, 5}, {"", 0, 5}}},
        ScanCase{"FinalDotIsReal", "7. ", {{"7.", 12, 2}, {"", 0, 3}}},
        ScanCase{"NoExponent", "1e5", {{"1", 11, 1}, {"e5", 10, 3}, {"", 0, 3}}},
        ScanCase{"Hex", "$1fA $G", {{"$1fA", 11, 4}, {"$", -1, 6}, {"G", 10, 7}, {"", 0, 7}}},
        ScanCase{"CharacterCodeOfQuote", "#39", {{"'''", 13, 3}, {"", 0, 3}}},
        ScanCase{"CharacterCodesAreSeparateTokensLow8Bits",
                 "#65#321x",
                 {{"'A'", 13, 3}, {"'A'", 13, 7}, {"x", 10, 8}, {"", 0, 8}}},
        ScanCase{"CharacterCodeZero", "#0", {{"'" + kNul + "'", 13, 2}, {"", 0, 2}}},
        ScanCase{"HashWithoutDigit", "#a", {{"#", -1, 1}, {"a", 10, 2}, {"", 0, 2}}},
        ScanCase{"DoubledQuotes", "'it''s' ''", {{"'it's'", 13, 7}, {"''", 13, 10}, {"", 0, 10}}},
        ScanCase{"QuoteOnlyString", "''''", {{"'''", 13, 4}, {"", 0, 4}}},
        ScanCase{"UnterminatedAtLineBreak", "'abc\r\nx", {{"'abc\r", -1, 5}, {"x", 10, 7}, {"", 0, 7}}},
        ScanCase{"UnterminatedAtEnd", "'ab''", {{"'ab'" + kNul, -1, 5}, {"", 0, 5}}},
        ScanCase{"ReservedWordsInAnyCase",
                 "BEGIN End bEgIn xor FOR",
                 {{"BEGIN", 66, 5},
                  {"End", 67, 9},
                  {"bEgIn", 66, 15},
                  {"xor", 38, 19},
                  {"FOR", 77, 23},
                  {"", 0, 23}}},
        ScanCase{"NamesThatAreNotReserved",
                 "integer nil Result string Self",
                 {{"integer", 10, 7},
                  {"nil", 10, 11},
                  {"Result", 10, 18},
                  {"string", 10, 25},
                  {"Self", 10, 30},
                  {"", 0, 30}}},
        ScanCase{"ReservedThatLookLikeNames",
                 "in of property _x1",
                 {{"in", 105, 2}, {"of", 102, 5}, {"property", 95, 14}, {"_x1", 10, 18}, {"", 0, 18}}},
        ScanCase{"ComparisonsWithoutBlanks",
                 "a<>b<=c>=d=<e",
                 {{"a", 10, 1},
                  {"<>", 33, 3},
                  {"b", 10, 4},
                  {"<=", 35, 6},
                  {"c", 10, 7},
                  {">=", 34, 9},
                  {"d", 10, 10},
                  {"=", 30, 11},
                  {"<", 32, 12},
                  {"e", 10, 13},
                  {"", 0, 13}}},
        ScanCase{"Punctuation",
                 "f(a,b);[x].\"",
                 {{"f", 10, 1},
                  {"(", 40, 2},
                  {"a", 10, 3},
                  {",", 42, 4},
                  {"b", 10, 5},
                  {")", 41, 6},
                  {";", 45, 7},
                  {"[", 46, 8},
                  {"x", 10, 9},
                  {"]", 47, 10},
                  {".", 43, 11},
                  {"\"", 49, 12},
                  {"", 0, 12}}},
        ScanCase{"Operators",
                 "not*/div mod and+-or shl shr",
                 {{"not", 21, 3},
                  {"*", 22, 4},
                  {"/", 23, 5},
                  {"div", 24, 8},
                  {"mod", 25, 12},
                  {"and", 26, 16},
                  {"+", 27, 17},
                  {"-", 28, 18},
                  {"or", 29, 20},
                  {"shl", 36, 24},
                  {"shr", 37, 28},
                  {"", 0, 28}}},
        ScanCase{"ThreeCommentKindsMixed",
                 "{a}\r\n (* b } *)\t// c { \r\n  {x}{y}(*z*)x // end",
                 {{"x", 10, 39}, {"", 0, 46}}},
        ScanCase{"CommentsDoNotNest", "(* { *) a { (* } b", {{"a", 10, 9}, {"b", 10, 18}, {"", 0, 18}}},
        ScanCase{"LineCommentEndsAtLf", "// x\ny", {{"y", 10, 6}, {"", 0, 6}}},
        ScanCase{"NulEndsTheText", "a" + kNul + "b c", {{"a", 10, 1}, {"", 0, 1}}},
        ScanCase{
            "CharactersOutsideTheRules", "@^\xE9", {{"@", -1, 1}, {"^", -1, 2}, {"\xE9", -1, 3}, {"", 0, 3}}},
        ScanCase{"EmptyText", "", {{"", 0, 0}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

// The offset is where the error is reported: for "x {abc" it is 2, the opening brace of the
// unclosed comment; for "a }" it is 2, the stray closer; for "(* *) } x" it is 6.
struct RemarkCase {
  std::string text;
  int tokens_before;  // tokens read successfully before the error
  int offset;
};

TEST(Lexer, UnclosedCommentsAndStrayClosersRaise101AtTheirOffset) {
  const RemarkCase cases[] = {
      {"x {abc", 1, 2}, {"(* abc", 0, 0}, {"a (*)", 1, 2},    {"a }", 1, 2},
      {"a *)", 1, 2},   {"{a}{", 0, 3},   {"a\r\n{ b", 1, 3}, {"(* *) } x", 0, 6},
  };
  for (const RemarkCase& c : cases) {
    SCOPED_TRACE(c.text);
    TScriptParser parser;
    parser.SetSource(c.text);
    // The tokens before the faulty comment must all scan as non-empty, so that the throwing call
    // is exactly the one that reaches the comment.
    for (int i = 0; i < c.tokens_before; ++i) EXPECT_FALSE(parser.ScanRawToken().empty());
    try {
      parser.ScanRawToken();
      ADD_FAILURE() << "no error";
    } catch (const EScriptError& e) {
      EXPECT_EQ(e.Code, 101);
      EXPECT_EQ(e.Position, c.offset);
      EXPECT_STREQ(e.what(), "Error in remark");
      // The error carries the offset alone and is expected not to be marked as located.
      EXPECT_FALSE(e.Located);
    }
  }
}

// 2147483647 is the largest 32-bit signed integer; only its low 8 bits become the character,
// giving '\xFF'. One more no longer converts and throws ConvertError rather than EScriptError.
TEST(Lexer, CharacterCodeBeyond32BitsRaisesTheConversionError) {
  TScriptParser parser;
  parser.SetSource("#2147483647 #2147483648");
  EXPECT_EQ(parser.ScanRawToken(), "'\xFF'");
  try {
    parser.ScanRawToken();
    ADD_FAILURE() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'2147483648' is not a valid integer value");
  }
}

// GetPosition and SetPosition let the caller rescan from a saved point: "a" is read twice by
// restoring the offset taken after "if".
TEST(Lexer, EndOfTextRepeatsAndPositionsCanBeRestored) {
  TScriptParser parser;
  parser.SetSource("if a then b  ");
  EXPECT_EQ(parser.ScanRawToken(), "if");
  const int after_if = parser.GetPosition();
  EXPECT_EQ(parser.ScanRawToken(), "a");
  parser.SetPosition(after_if);
  EXPECT_EQ(parser.ScanRawToken(), "a");
  EXPECT_EQ(parser.ScanRawToken(), "then");
  EXPECT_EQ(parser.ScanRawToken(), "b");
  // After the last token every scan returns the empty text and the position stays at 13, the full
  // length including the two trailing blanks.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parser.ScanRawToken(), "");
    EXPECT_EQ(parser.GetPosition(), 13);
  }
  parser.ResetToStart();
  EXPECT_EQ(parser.GetPosition(), 0);
  EXPECT_EQ(parser.ScanRawToken(), "if");
  // Giving a new source resets the position to 0, even though the old text was already scanned to
  // its end.
  parser.SetSource("z");
  EXPECT_EQ(parser.GetPosition(), 0);
  EXPECT_EQ(parser.ScanRawToken(), "z");
}

TEST(Lexer, ClassifiesTokenTexts) {
  // Each text is classified on its own, apart from any scanning, so malformed texts such as
  // "1.2.3", "$FG" or "'a" must come back as -1.
  const std::pair<std::string, int> cases[] = {
      {"", 0},       {"5", 11},    {"12", 11},    {"1.5", 12},    {"1.", 12},      {".5", 12},  {"1.2.3", -1},
      {"$FF", 11},   {"$", -1},    {"$FG", -1},   {"..", 48},     {"...", 48},     {"<=", 35},  {"<>", 33},
      {">=", 34},    {"=<", -1},   {"''", 13},    {"'a'", 13},    {"'", -1},       {"'a", -1},  {"begin", 66},
      {"BEGIN", 66}, {"x", 10},    {"_", 10},     {"a_1", 10},    {"1a", -1},      {"a-b", -1}, {":", 44},
      {"\"", 49},    {"True", 65}, {"FALSE", 63}, {"array", 101}, {"downto", 107}, {"#", -1},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(ClassifyToken(text), kind) << text;
}

TEST(Lexer, LookupKeywordFindsEveryReservedWordInAnyCaseAndNothingElse) {
  // The table's words are expected to be lower-case letters, so subtracting 32 gives the
  // upper-case form. The second variant upper-cases only the odd positions, turning "begin" into
  // "bEgIn".
  for (const KeywordEntry& entry : KeywordTable) {
    std::string upper, mixed;
    for (std::size_t i = 0; i < entry.Word.size(); ++i) {
      upper += static_cast<char>(entry.Word[i] - 32);
      mixed += static_cast<char>(i % 2 ? entry.Word[i] - 32 : entry.Word[i]);
    }
    EXPECT_EQ(LookupKeyword(entry.Word), entry.Kind) << entry.Word;
    EXPECT_EQ(LookupKeyword(upper), entry.Kind) << upper;
    EXPECT_EQ(LookupKeyword(mixed), entry.Kind) << mixed;
  }
  // These are near misses: prefixes, one letter too many or too few, swapped letters, an
  // underscore in place of a letter, and names that other cases show are not reserved. Each must
  // give -1.
  for (const char* word : {"", "i", "fo", "xo", "forx", "fox", "xfor", "implementations", "Result", "integer",
                           "ifx", "thne", "nil", "begi_", "unti", "b_gin"}) {
    EXPECT_EQ(LookupKeyword(word), -1) << word;
  }
  // Pins two hash values, so a change to KeywordHash shows up here as well as in the lookups
  // above.
  EXPECT_EQ(KeywordHash("if"), 235);
  EXPECT_EQ(KeywordHash("IMPLEMENTATION"), 140);
}

TEST(Lexer, OperatorPriorities) {
  // Pairs of token kind and expected priority; kinds that are no operator, as well as -1 and 0,
  // must give priority 0.
  const std::pair<int, int> cases[] = {{21, 8}, {22, 6}, {23, 6}, {24, 6}, {25, 6}, {26, 5},
                                       {27, 4}, {28, 4}, {29, 4}, {30, 3}, {31, 3}, {32, 3},
                                       {33, 3}, {34, 2}, {35, 2}, {36, 6}, {37, 6}, {38, 3},
                                       {40, 0}, {20, 0}, {39, 0}, {-1, 0}, {0, 0},  {66, 0}};
  for (const auto& [kind, priority] : cases) EXPECT_EQ(OperatorPriority(kind), priority) << kind;
}

// The comparison folds the case only of letters. The NUL cases show that both texts are compared
// up to the first NUL, yet a longer run of NULs still makes them differ.
TEST(Lexer, SameIdentifierIgnoresCaseButNotLength) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"Result", "RESULT", true},
      {"", "", true},
      {"Result", "Results", false},
      {"a_1", "a_2", false},
      {"[", "{", false},                   // 0x5B and 0x7B differ by the case bit but are no letters
      {"a\xE7\xE3o", "A\xC7\xC3O", true},  // Windows-1252 accented letters
      {"\xF7", "\xD7", false},
      {"\xFF", "\x9F", true},
      {"ab" + kNul + "c", "AB" + kNul + "d", true},  // compared up to the NUL
      {"ab" + kNul + "c", "abxc", false},
      {"ab" + kNul, "ab" + kNul + kNul, false},
  };
  // SameIdentifier and IdentifierKey must agree for every pair, otherwise a hashed lookup could
  // miss a name that SameIdentifier accepts, or match one it rejects.
  for (const Case& c : cases) {
    EXPECT_EQ(SameIdentifier(c.a, c.b), c.same) << c.a << " " << c.b;
    // Hashed lookups find a name by its key: the keys agree exactly when the names do.
    EXPECT_EQ(IdentifierKey(c.a) == IdentifierKey(c.b), c.same) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace interpreter
