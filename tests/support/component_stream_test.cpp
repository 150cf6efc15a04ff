/*
 * Tests the component stream reader and writer on byte streams built by hand with bytes() and
 * shortString(). readComponentStream turns a stream into a Component tree of properties, Values,
 * collection items and child components, and writeComponentStream must give back exactly the bytes
 * that were read. Further tests check that the writer picks the smallest integer and string kinds,
 * and that any cut or malformed stream throws StreamError instead of yielding part of a component.
 */
#include "support/component_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace support::stream;

namespace {

// Each int is narrowed to char, so values from 128 to 255 become the high bytes written in the
// tables below.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

// A one-byte count followed by the text. The count is truncated to a char, so this holds only for
// texts under 256 bytes, which is true of every caller here.
std::string shortString(const std::string& text) {
  return static_cast<char>(text.size()) + text;
}

// A grid's column list as the layout files already kept in Dados/Cols hold it, written out by hand from
// the format's description: the nameless wrapper with one property "Columns", a collection of two items.
const std::string kTwoColumns =
    "TPF0" + shortString("TColumnsWrapper") + shortString("") +  // class, no name
    shortString("Columns") + bytes({14}) +                       // collection
    bytes({1}) +                                                 // item 1: list
    shortString("Expanded") + bytes({8}) +                       // false
    shortString("FieldName") + bytes({6}) + shortString("CodCalc") + shortString("Title.Caption") +
    bytes({6}) + shortString("Cod") + shortString("Title.Font.Charset") + bytes({7}) +
    shortString("DEFAULT_CHARSET") + shortString("Title.Font.Color") + bytes({7}) + shortString("clRed") +
    shortString("Title.Font.Height") + bytes({2, 0xF5}) +  // int8 -11
    shortString("Title.Font.Name") + bytes({6}) + shortString("MS Sans Serif") +
    shortString("Title.Font.Style") + bytes({11, 0}) +  // empty set
    shortString("Width") + bytes({2, 40}) + shortString("Visible") + bytes({9}) + bytes({0}) +
    bytes({1}) +  // item 2
    shortString("FieldName") + bytes({6}) + shortString("Descri\xE7\xE3o") + shortString("Title.Font.Color") +
    bytes({4, 0x80, 0x00, 0x80, 0x00}) +                // int32 0x00800080
    shortString("Width") + bytes({3, 0x2C, 0x01}) +     // int16 300
    shortString("Visible") + bytes({8}) + bytes({0}) +  //
    bytes({0}) +                                        // end of collection
    bytes({0}) +                                        // end of properties
    bytes({0});                                         // end of children

}  // namespace

// The text "trailing" after the stream checks that the reader stops at the component's end. It
// must report in consumed exactly how far it read, and it must not demand that the input end
// there.
TEST(ComponentStream, ReadsAColumnListWrittenByHand) {
  std::size_t consumed = 0;
  const Component c = readComponentStream(kTwoColumns + "trailing", &consumed);
  EXPECT_EQ(consumed, kTwoColumns.size());
  EXPECT_EQ(c.className, "TColumnsWrapper");
  EXPECT_EQ(c.name, "");
  EXPECT_TRUE(c.children.empty());
  // The stream spells "Columns", so the lowercase lookup requires find to match property names
  // without regard to case.
  const Value* columns = c.find("columns");
  ASSERT_NE(columns, nullptr);
  ASSERT_EQ(columns->kind, ValueKind::Collection);
  ASSERT_EQ(columns->items.size(), 2u);

  const CollectionItem& first = columns->items[0];
  // No item in kTwoColumns carries an order number, so order stays empty; the nested test below
  // gives one.
  EXPECT_FALSE(first.order.has_value());
  // Ten properties, Expanded through Visible, kept in stream order.
  ASSERT_EQ(first.properties.size(), 10u);
  EXPECT_EQ(first.find("Expanded")->kind, ValueKind::False);
  EXPECT_EQ(first.find("FieldName")->text, "CodCalc");
  EXPECT_EQ(first.find("Title.Caption")->text, "Cod");
  EXPECT_EQ(first.find("Title.Font.Charset")->kind, ValueKind::Ident);
  EXPECT_EQ(first.find("Title.Font.Color")->text, "clRed");
  // The int8 byte 0xF5 is read sign-extended: 0xF5 - 256 = -11.
  EXPECT_EQ(first.find("Title.Font.Height")->integer, -11);
  EXPECT_EQ(first.find("Title.Font.Name")->text, "MS Sans Serif");
  EXPECT_TRUE(first.find("Title.Font.Style")->elements.empty());
  EXPECT_EQ(first.find("Width")->integer, 40);
  EXPECT_EQ(first.find("Visible")->kind, ValueKind::True);

  const CollectionItem& second = columns->items[1];
  EXPECT_EQ(second.find("FieldName")->text, "Descri\xE7\xE3o");
  EXPECT_EQ(second.find("Title.Font.Color")->kind, ValueKind::Int32);
  // The four bytes are little-endian: 0x80, 0x00, 0x80, 0x00 give 0x00800080.
  EXPECT_EQ(second.find("Title.Font.Color")->integer, 0x00800080);
  // The int16 bytes are little-endian: 0x2C + 0x01 * 256 = 300.
  EXPECT_EQ(second.find("Width")->integer, 300);
  // The second item has no Expanded, and find gives nullptr for a name that is absent.
  EXPECT_EQ(second.find("Expanded"), nullptr);

  // Every value keeps its kind, so writing it gives the same bytes.
  EXPECT_EQ(writeComponentStream(c), kTwoColumns);
}

// Each case wraps one value in the smallest stream: a TPanel named P with one property V, so only
// the value bytes vary between cases.
TEST(ComponentStream, EveryValueKindReadsAndWritesBack) {
  struct Case {
    const char* what;
    std::string valueBytes;
    ValueKind kind;
    std::int64_t integer;
    double number;
    std::string text;
  };
  const std::string longText(300, 'x');
  // The four-byte little-endian length 0x2C, 0x01, 0, 0 is 300, the length of longText.
  std::string lstring = bytes({12, 0x2C, 0x01, 0, 0}) + longText;
  const Case cases[] = {
      {"int8", bytes({2, 0x80}), ValueKind::Int8, -128, 0, ""},
      {"int16", bytes({3, 0x00, 0x80}), ValueKind::Int16, -32768, 0, ""},
      {"int32", bytes({4, 0x08, 0, 0, 0x80}), ValueKind::Int32, -2147483640, 0, ""},  // clWindowText
      {"int64", bytes({19, 0, 0, 0, 0, 1, 0, 0, 0}), ValueKind::Int64, 4294967296LL, 0, ""},
      {"currency", bytes({16, 0x10, 0x27, 0, 0, 0, 0, 0, 0}), ValueKind::Currency, 10000, 0, ""},
      // 1.5 as x87 extended: mantissa 0xC000000000000000, exponent 0x3FFF.
      {"extended", bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}), ValueKind::Extended, 0, 1.5, ""},
      {"negative extended", bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0xC0}), ValueKind::Extended, 0, -4,
       ""},
      {"zero extended", bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ValueKind::Extended, 0, 0, ""},
      {"single", bytes({15, 0, 0, 0x20, 0x40}), ValueKind::Single, 0, 2.5, ""},
      {"date", bytes({17, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), ValueKind::Date, 0, 1.0, ""},
      {"string", bytes({6}) + shortString("a'b"), ValueKind::String, 0, 0, "a'b"},
      {"long string", lstring, ValueKind::LString, 0, 0, longText},
      {"identifier", bytes({7}) + shortString("taLeftJustify"), ValueKind::Ident, 0, 0, "taLeftJustify"},
      {"wide string", bytes({18, 3, 0, 0, 0, 'O', 0, 0xE9, 0, 0xAC, 0x20}), ValueKind::WString, 0, 0,
       "O\xE9\x80"},
      {"utf-8 string", bytes({20, 6, 0, 0, 0, 'a', 0xC3, 0xA7, 0xE2, 0x82, 0xAC}), ValueKind::Utf8String, 0,
       0, "a\xE7\x80"},
      {"broken utf-8", bytes({20, 5, 0, 0, 0, 'a', 0xC3, 0xA7, 0xE2, 0x82}), ValueKind::Utf8String, 0, 0,
       "a\xE7??"},
      {"binary", bytes({10, 3, 0, 0, 0, 0, 0xFF, 7}), ValueKind::Binary, 0, 0, bytes({0, 0xFF, 7})},
      {"true", bytes({9}), ValueKind::True, 0, 0, ""},
      {"false", bytes({8}), ValueKind::False, 0, 0, ""},
      {"nil", bytes({13}), ValueKind::Nil, 0, 0, ""},
      {"null", bytes({0}), ValueKind::Null, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The two closing zero bytes end P's properties and then its children.
    const std::string stream =
        "TPF0" + shortString("TPanel") + shortString("P") + shortString("V") + c.valueBytes + bytes({0, 0});
    const Component read = readComponentStream(stream);
    ASSERT_EQ(read.properties.size(), 1u);
    // Every case also pins the fields its kind does not use (to 0 or empty), so the reader must
    // leave those at their defaults.
    const Value& v = read.properties[0].value;
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.integer, c.integer);
    EXPECT_EQ(v.number, c.number);
    // Wide and UTF-8 strings come out as single-byte text, as the expected texts show: é becomes
    // 0xE9 and the euro sign becomes 0x80.
    EXPECT_EQ(v.text, c.text);
    // A broken UTF-8 sequence is read as '?' and written back as '?'.
    if (std::string(c.what) != "broken utf-8") {
      // Getting the same bytes back means each Value keeps the kind it was read with. The broken
      // case is left out because '?' takes the place of the lost bytes, so its output differs.
      EXPECT_EQ(writeComponentStream(read), stream);
    }
  }
}

// The stream is built so that each assertion below traces one construct; the byte layout is
// labelled inline.
TEST(ComponentStream, NestedListsSetsCollectionsAndChildren) {
  // A form with an inherited child at a given position, a set, a list of lists, a collection item
  // with an order number, and a grandchild.
  const std::string stream =
      "TPF0" + shortString("TForm1") + shortString("Form1") +  //
      shortString("Font.Style") + bytes({11}) + shortString("fsBold") + shortString("fsItalic") + bytes({0}) +
      shortString("Lines.Strings") + bytes({1, 6}) + shortString("um") + bytes({1, 2, 5, 0}) + bytes({0}) +
      shortString("Items") + bytes({14, 2, 3, 1}) + shortString("Caption") + bytes({6}) + shortString("x") +
      bytes({0, 0}) + bytes({0}) +                                               // end of Form1's properties
      bytes({0xF3, 2, 4}) + shortString("TButton") + shortString("Button1") +    // inherited, position 4
      shortString("Left") + bytes({2, 8}) + bytes({0}) +                         //
      shortString("TLabel") + shortString("Label1") + bytes({0}) + bytes({0}) +  // grandchild
      bytes({0}) +                                                               // end of Button1's children
      bytes({0});                                                                // end of Form1's children
  const Component form = readComponentStream(stream);
  EXPECT_EQ(form.find("Font.Style")->elements, (std::vector<std::string>{"fsBold", "fsItalic"}));
  const Value& lines = *form.find("Lines.Strings");
  ASSERT_EQ(lines.list.size(), 2u);
  EXPECT_EQ(lines.list[0].text, "um");
  // The second element of Lines.Strings is itself a list whose first element is the int8 5.
  EXPECT_EQ(lines.list[1].list.at(0).integer, 5);
  const Value& items = *form.find("Items");
  ASSERT_EQ(items.items.size(), 1u);
  // In the Items bytes, the int8 tag 2 with 3 after the collection tag gives this item's order
  // number, and the list tag 1 follows.
  EXPECT_EQ(items.items[0].order, 3);
  EXPECT_EQ(items.items[0].find("Caption")->text, "x");
  ASSERT_EQ(form.children.size(), 1u);
  const Component& button = form.children[0];
  // The prefix byte 0xF3 gives flags 3, and the int8 4 that follows gives childPosition.
  EXPECT_EQ(button.flags, 3);
  EXPECT_EQ(button.childPosition, 4);
  EXPECT_EQ(button.name, "Button1");
  EXPECT_EQ(button.find("Left")->integer, 8);
  ASSERT_EQ(button.children.size(), 1u);
  EXPECT_EQ(button.children[0].className, "TLabel");
  // The whole tree, child prefix and order number included, must be written back byte for byte.
  EXPECT_EQ(writeComponentStream(form), stream);
}

TEST(ComponentStream, WriterChoosesTheSmallestIntegerAndStringKinds) {
  struct Case {
    std::int64_t value;
    ValueKind kind;
  };
  // Each value sits at a boundary. 127 still fits int8 and -129 is one below it. 40000 is past
  // int16, -2147483648 is the smallest int32, and 2147483648 is one past the largest int32.
  for (const Case& c :
       {Case{127, ValueKind::Int8}, Case{-129, ValueKind::Int16}, Case{40000, ValueKind::Int32},
        Case{-2147483648LL, ValueKind::Int32}, Case{2147483648LL, ValueKind::Int64}})
    EXPECT_EQ(Value::ofInteger(c.value).kind, c.kind) << c.value;
  // 255 is the longest text a one-byte count can hold, and 256 switches to LString.
  EXPECT_EQ(Value::ofString(std::string(255, 'a')).kind, ValueKind::String);
  EXPECT_EQ(Value::ofString(std::string(256, 'a')).kind, ValueKind::LString);

  Component c;
  c.className = "TX";
  c.properties = {{"Big", Value::ofInteger(10000000000LL)}};
  // A value of more than 32 bits must survive a write followed by a read.
  EXPECT_EQ(readComponentStream(writeComponentStream(c)).find("Big")->integer, 10000000000LL);
}

TEST(ComponentStream, DamagedStreamsAreRefusedWhole) {
  // Every cut of a good stream is an error, never a partial component.
  for (std::size_t n = 0; n < kTwoColumns.size(); ++n)
    EXPECT_THROW(readComponentStream(kTwoColumns.substr(0, n)), StreamError) << "cut at " << n;

  struct Case {
    const char* what;
    std::string stream;
  };
  std::string deep = "TPF0" + shortString("T") + shortString("") + shortString("V");
  // 5000 list tags open nested lists and none of them is closed; the reader must throw StreamError
  // for this.
  for (int i = 0; i < 5000; ++i) deep += bytes({1});
  const Case cases[] = {
      {"no signature", "TPF1" + kTwoColumns.substr(4)},
      {"unknown tag", "TPF0" + shortString("T") + shortString("") + shortString("V") + bytes({99, 0, 0})},
      {"item without list",
       "TPF0" + shortString("T") + shortString("") + shortString("C") + bytes({14, 6, 0})},
      {"length past the end", "TPF0" + shortString("T") + shortString("") + shortString("B") +
                                  bytes({10, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0})},
      {"wide length past the end", "TPF0" + shortString("T") + shortString("") + shortString("W") +
                                       bytes({18, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
      {"empty class name", "TPF0" + bytes({0, 0, 0, 0})},
      {"lists nested without end", deep},
  };
  // Each case must fail with StreamError, not with another exception type.
  for (const Case& c : cases) EXPECT_THROW(readComponentStream(c.stream), StreamError) << c.what;
}
