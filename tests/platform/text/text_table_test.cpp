// Runs the tables of cases of docs/text-and-numbers.md against platform/text, so that the rules written
// there and the code that every module calls agree.
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/blanks.h"
#include "platform/text/dates.h"
#include "platform/text/encoding.h"
#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"
#include "tests/testlib/doc_tables.h"

namespace platform::text {
namespace {

using testlib::DocRow;
using testlib::DocTable;
using testlib::NotationText;
using testlib::Plain;

const char kDocument[] = "docs/text-and-numbers.md";

const std::vector<DocTable>& Tables() {
  // The tables are read once, on first use, into a function-local static that every test shares.
  // KESTRUM_DOCS must expand to a string literal, since it is joined to the literal that follows
  // it.
  static const std::vector<DocTable> tables = testlib::ReadDocTables(KESTRUM_DOCS "/text-and-numbers.md");
  return tables;
}

// --- The notation ---

// The options of a row: words separated by commas.
struct Options {
  // These defaults hold for any setting that a row's options cell leaves out, including an empty
  // cell.
  Spaces spaces = Spaces::kAround;
  bool hexadecimal = false;
  Separator separator = Separator::kComma;
  Ties ties = Ties::kToEven;
};

// Each comma-separated word sets one field, and a later word for the same field wins. "comma or
// point" has no comma in it, so it survives the split. An unknown word fails the test, but parsing
// goes on.
Options ParseOptions(const std::string& cell) {
  Options o;
  std::stringstream words(Plain(cell));
  for (std::string word; std::getline(words, word, ',');) {
    word = Plain(word);
    // Empty words are skipped, so an empty cell or a trailing comma is harmless.
    if (word.empty()) continue;
    if (word == "spaces none")
      o.spaces = Spaces::kNone;
    else if (word == "spaces leading")
      o.spaces = Spaces::kLeading;
    else if (word == "spaces around")
      o.spaces = Spaces::kAround;
    else if (word == "hexadecimal")
      o.hexadecimal = true;
    else if (word == "comma")
      o.separator = Separator::kComma;
    else if (word == "point")
      o.separator = Separator::kPoint;
    else if (word == "comma or point")
      o.separator = Separator::kCommaOrPoint;
    else if (word == "ties to even")
      o.ties = Ties::kToEven;
    else if (word == "ties away from zero")
      o.ties = Ties::kAwayFromZero;
    else
      ADD_FAILURE() << "unknown option " << word;
  }
  return o;
}

double NotationDouble(const std::string& text) {
  double v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed. On failure the test is marked failed, and whatever from_chars
  // left in v is still returned.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) ADD_FAILURE() << "bad number " << text;
  return v;
}

// "12.50" as written: 1250 at scale 2.
Decimal NotationDecimal(const std::string& text) {
  std::string digits = text;
  const auto point = digits.find('.');
  Decimal d;
  // The scale is the count of characters after the point, and the point is removed before the
  // digits are read. Text without a point keeps Decimal's default scale. A '-' is read by
  // from_chars, and a second point makes the read fail.
  if (point != std::string::npos) {
    d.scale = static_cast<int>(digits.size() - point - 1);
    digits.erase(point, 1);
  }
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), d.unscaled);
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
    ADD_FAILURE() << "bad decimal " << text;
  return d;
}

// A number written with a point, exactly in units of 10^-scale.
std::int64_t NotationScaled(const std::string& text, int scale) {
  const Decimal d = NotationDecimal(text);
  std::int64_t out = 0;
  // A text with more places than the scale is refused rather than rounded. Fewer places are
  // widened, so "1.5" at scale 4 gives 15000; the ties rule cannot matter when widening.
  if (d.scale > scale || !Rescale(d.unscaled, d.scale, scale, Ties::kToEven, &out))
    ADD_FAILURE() << text << " is not exact at scale " << scale;
  return out;
}

std::string ResultName(ParseResult r) {
  // Only called for results other than kOk, so every result that is not kInvalid is shown as
  // "overflow".
  return r == ParseResult::kInvalid ? "invalid" : "overflow";
}

// The number after a reader's or writer's name: "Scaled 4" gives 4.
int NumberAfter(const std::string& name, const std::string& word) {
  // stoi reads from just past the word, and throws if no digits follow it.
  return std::stoi(name.substr(word.size()));
}

DatePart DatePartOf(const std::string& name) {
  if (name == "Date") return DatePart::kDate;
  if (name == "Time") return DatePart::kTime;
  // An unknown name fails the test and falls back to date and time.
  if (name != "Date and time") ADD_FAILURE() << "unknown date part " << name;
  return DatePart::kDateAndTime;
}

bool IsDatePart(const std::string& name) {
  return name == "Date" || name == "Time" || name == "Date and time";
}

// --- Reading ---

// The outcome of reading `input` as `reader` says, written as the tables write results: a number in
// the notation's terms, "invalid" or "overflow". `expected` tells the scale a Scaled result is read at.
std::string Read(const std::string& reader, const Options& o, const std::string& input) {
  auto outcome = [](ParseResult r, const std::string& value) {
    // The value is shown only on kOk. On failure only the result's name is compared, whatever the
    // reader left in its output.
    return r == ParseResult::kOk ? value : ResultName(r);
  };
  if (reader == "Int64") {
    std::int64_t v = 0;
    // Integer readers use only the spaces and hexadecimal options; the separator and ties of the
    // row are ignored.
    const ParseResult r = ParseInt64(input, {.spaces = o.spaces, .hexadecimal = o.hexadecimal}, &v);
    return outcome(r, std::to_string(v));
  }
  if (reader == "Int32") {
    std::int32_t v = 0;
    const ParseResult r = ParseInt32(input, {.spaces = o.spaces, .hexadecimal = o.hexadecimal}, &v);
    return outcome(r, std::to_string(v));
  }
  if (reader == "Double" || IsDatePart(reader)) {
    double v = 0;
    const ParseResult r =
        reader == "Double" ? ParseDouble(input, &v) : ParseDays(input, DatePartOf(reader), &v);
    char buf[64];
    // Doubles and days are compared through the shortest to_chars form, and ExpectedRead does the
    // same to the cell. So "0.50" and "0.5" in the table match the same parsed value.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return outcome(r, std::string(buf, res.ptr));
  }
  if (reader.starts_with("Scaled ")) {
    std::int64_t v = 0;
    // Scaled N reads at N places with the row's ties and yields the unscaled integer: "scaled 125"
    // at Scaled 2 means 1.25.
    const ParseResult r = ParseScaled(input, NumberAfter(reader, "Scaled "), o.ties, &v);
    return outcome(r, "scaled " + std::to_string(v));
  }
  if (reader == "Decimal") {
    Decimal d;
    const ParseResult r = ParseDecimal(input, {.spaces = o.spaces, .separator = o.separator}, &d);
    // The scale is part of the comparison, so an expected "1.50" matches only 150 at scale 2 and
    // not 15 at scale 1.
    return outcome(r, std::to_string(d.unscaled) + " at scale " + std::to_string(d.scale));
  }
  ADD_FAILURE() << "unknown reader " << reader;
  return {};
}

// The expected outcome in the terms Read writes.
std::string ExpectedRead(const std::string& reader, const std::string& cell) {
  const std::string text = Plain(cell);
  // The results "invalid" and "overflow" pass through as words. Numbers are put into the form that
  // Read writes for the same reader.
  if (text == "invalid" || text == "overflow") return text;
  if (reader.starts_with("Scaled "))
    return "scaled " + std::to_string(NotationScaled(text, NumberAfter(reader, "Scaled ")));
  if (reader == "Decimal") {
    const Decimal d = NotationDecimal(text);
    return std::to_string(d.unscaled) + " at scale " + std::to_string(d.scale);
  }
  if (reader == "Double" || IsDatePart(reader)) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, NotationDouble(text));
    return std::string(buf, res.ptr);
  }
  // For the integer readers the cell is compared as written, so it must look like std::to_string
  // output: "-7", not "+7" or "007".
  return text;
}

// --- Writing ---

std::string Write(const std::string& writer, const Options& o, const std::string& value) {
  if (writer == "Double") return FormatDouble(NotationDouble(value));
  if (writer == "Decimal") {
    // A writer needs one separator, so a row asking for "comma or point" is a table error.
    if (o.separator == Separator::kCommaOrPoint) ADD_FAILURE() << "a writer takes one separator";
    return FormatDecimal(NotationDecimal(value), o.separator);
  }
  // Fixed N writes the cell's decimal with N places, using the row's ties to drop places.
  if (writer.starts_with("Fixed "))
    return FormatFixed(NotationDecimal(value), NumberAfter(writer, "Fixed "), o.ties);
  // Date writers take the number of days as a double from the cell.
  if (IsDatePart(writer)) return FormatDays(NotationDouble(value), DatePartOf(writer));
  ADD_FAILURE() << "unknown writer " << writer;
  return {};
}

// --- Rounding ---

std::string Round(const std::string& to, Ties ties, const std::string& value) {
  if (to == "whole number") {
    const std::string number = Plain(value);
    // The cell must start with "Double ", and those 7 characters are skipped before the number is
    // read.
    if (!number.starts_with("Double ")) ADD_FAILURE() << "a whole number is rounded from a Double";
    std::int64_t out = 0;
    // When RoundToInteger fails, the row's result is "overflow".
    return RoundToInteger(NotationDouble(number.substr(7)), ties, &out) ? std::to_string(out) : "overflow";
  }
  // Any other target is a count of places. For example, "1.235" to 2 places with ties to even is
  // an exact tie, 123.5 in hundredths, and gives 124.
  const int places = std::stoi(to);
  const Decimal d = NotationDecimal(Plain(value));
  std::int64_t out = 0;
  return Rescale(d.unscaled, d.scale, places, ties, &out) ? std::to_string(out) : "overflow";
}

std::string ExpectedRound(const std::string& to, const std::string& cell) {
  const std::string text = Plain(cell);
  // A whole-number row is compared with the cell's text as written. A places row is brought to
  // that many places, so an expected "1.2" at 2 places means 120.
  if (text == "overflow" || to == "whole number") return text;
  return std::to_string(NotationScaled(text, std::stoi(to)));
}

// --- The tables ---

TEST(TextAndNumbersTable, EveryKindOfTableIsPresent) {
  // A missing marker, or a marked table with no rows, fails here. Otherwise the loops below would
  // pass by finding nothing.
  for (const char* marker : {"trim", "upper", "read", "write", "round", "terminal"}) {
    const auto tables = testlib::TablesMarked(Tables(), marker);
    ASSERT_FALSE(tables.empty()) << "no table marked " << marker;
    for (const DocTable* t : tables) EXPECT_FALSE(t->rows.empty()) << "empty table marked " << marker;
  }
}

TEST(TextAndNumbersTable, Blanks) {
  for (const DocTable* t : testlib::TablesMarked(Tables(), "trim")) {
    for (const DocRow& row : t->rows) {
      const std::string blanks = Plain(row.cells.at(0));
      // Any name other than "space" or "source text" runs as control. An unknown name is reported
      // rather than silently run as control.
      const Blank blank = blanks == "space"         ? Blank::kSpace
                          : blanks == "source text" ? Blank::kSourceText
                                                    : Blank::kControl;
      if (blank == Blank::kControl && blanks != "control") ADD_FAILURE() << "unknown blanks " << blanks;
      EXPECT_EQ(std::string(Trim(NotationText(row.cells.at(1)), blank)), NotationText(row.cells.at(2)))
          << testlib::Where(kDocument, row);
    }
  }
}

TEST(TextAndNumbersTable, LetterCase) {
  for (const DocTable* t : testlib::TablesMarked(Tables(), "upper")) {
    for (const DocRow& row : t->rows) {
      const std::string letters = Plain(row.cells.at(0));
      // Any name other than "ASCII" selects Windows-1252, with no check for unknown names.
      const Letters which = letters == "ASCII" ? Letters::kAscii : Letters::kWindows1252;
      const std::string text = NotationText(row.cells.at(1));
      const std::string upper = NotationText(row.cells.at(2));
      EXPECT_EQ(UpperCase(text, which), upper) << testlib::Where(kDocument, row);
      // A text and its upper case are the same ignoring the case of the letters that changed.
      EXPECT_TRUE(SameIgnoringCase(text, upper, which)) << testlib::Where(kDocument, row);
    }
  }
}

TEST(TextAndNumbersTable, Reading) {
  for (const DocTable* t : testlib::TablesMarked(Tables(), "read")) {
    for (const DocRow& row : t->rows) {
      const std::string reader = Plain(row.cells.at(0));
      // The columns are reader, options, input and expected. The input goes through NotationText,
      // and the expected cell through ExpectedRead.
      EXPECT_EQ(Read(reader, ParseOptions(row.cells.at(1)), NotationText(row.cells.at(2))),
                ExpectedRead(reader, row.cells.at(3)))
          << testlib::Where(kDocument, row);
    }
  }
}

TEST(TextAndNumbersTable, Writing) {
  for (const DocTable* t : testlib::TablesMarked(Tables(), "write")) {
    for (const DocRow& row : t->rows) {
      // The columns are writer, options, value and expected output. The value is read by the
      // writer's own notation reader.
      EXPECT_EQ(Write(Plain(row.cells.at(0)), ParseOptions(row.cells.at(1)), Plain(row.cells.at(2))),
                NotationText(row.cells.at(3)))
          << testlib::Where(kDocument, row);
    }
  }
}

TEST(TextAndNumbersTable, Rounding) {
  for (const DocTable* t : testlib::TablesMarked(Tables(), "round")) {
    for (const DocRow& row : t->rows) {
      const std::string to = Plain(row.cells.at(0));
      // The only option that matters for rounding is the ties rule.
      EXPECT_EQ(Round(to, ParseOptions(row.cells.at(1)).ties, row.cells.at(2)),
                ExpectedRound(to, row.cells.at(3)))
          << testlib::Where(kDocument, row);
    }
  }
}

TEST(TextAndNumbersTable, TerminalCharacterSets) {
  for (const DocTable* t : testlib::TablesMarked(Tables(), "terminal")) {
    for (const DocRow& row : t->rows) {
      // Column 0 names the target character set, column 1 holds the text and column 2 the expected
      // output.
      EXPECT_EQ(ToCharacterSet(NotationText(row.cells.at(1)), Plain(row.cells.at(0))),
                NotationText(row.cells.at(2)))
          << testlib::Where(kDocument, row);
    }
  }
}

// Every byte of the code page goes to its code point and back unchanged.
TEST(TextAndNumbers, EveryByteComesBackFromItsCodePoint) {
  // Every char value is checked, including those with the high bit set. Only the byte to code
  // point to byte direction is lossless; the '?' results below show the other direction is not.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(Windows1252Of(CodePointOf(c)), c) << byte;
  }
  EXPECT_EQ(CodePointOf('\x80'), U'\u20AC');
  EXPECT_EQ(Windows1252Of(U'\u0080'), '?');
  EXPECT_EQ(Windows1252Of(U'\u4E2D'), '?');
}

// A date written and read back is the same number of days, before 30/12/1899 as after it, to the
// second: the two directions share one rule.
TEST(TextAndNumbers, DatesGoThereAndBack) {
  // The negative values with fractions of .25 and .75 lie before day zero. The tolerance is one
  // second, 1/86400 of a day.
  for (double days : {-1.25, -1.75, -693593.5, 0.0, 0.25, 45292.75, 2958465.999988426}) {
    double back = 0;
    ASSERT_EQ(ParseDays(FormatDays(days, DatePart::kDateAndTime), DatePart::kDateAndTime, &back),
              ParseResult::kOk)
        << days;
    EXPECT_NEAR(back, days, 1.0 / 86400) << days;
    // DateTimeOf applied after DaysOf must give back the same broken-down date and time, so the
    // two conversions agree on every value.
    EXPECT_EQ(DateTimeOf(DaysOf(DateTimeOf(days))), DateTimeOf(days)) << days;
  }
}

}  // namespace
}  // namespace platform::text
