// Form files: the text form read into components, its binary resource form, and the form reader's
// acceptance of exactly those two forms.

#include "support/form_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace support::stream;

namespace {

// One text form that holds every kind of property value the reader knows, so each expectation
// below can pick out a single kind: quoted strings joined with #-codes and a trailing plus, hex,
// currency, binary braces, lists, collections, nested objects with a child position, and an
// inherited object.
const char* const kForm =
    "object Form1: TForm1\r\n"
    "  Left = 192\r\n"
    "  Top = -7\r\n"
    "  Caption = 'Pedido n'#186' '#39'1'#39\r\n"
    "  Color = clBtnFace\r\n"
    "  Font.Style = [fsBold, fsItalic]\r\n"
    "  Scale = 1.5\r\n"
    "  Total = 12.3456c\r\n"
    "  Mask = $FF\r\n"
    "  Hint = 'first ' +\r\n"
    "    'second'\r\n"
    "  Enabled = True\r\n"
    "  Tag = nil\r\n"
    "  OnCreate = FormCreate\r\n"
    "  Icon.Data = {\r\n"
    "    0A0b FF}\r\n"
    "  Lines.Strings = (\r\n"
    "    'one'\r\n"
    "    'two')\r\n"
    "  Columns = <\r\n"
    "    item\r\n"
    "      Width = 40\r\n"
    "    end\r\n"
    "    item\r\n"
    "    end>\r\n"
    "  object Panel1: TPanel\r\n"
    "    object Button1: TButton [2]\r\n"
    "      Caption = '&OK'\r\n"
    "    end\r\n"
    "  end\r\n"
    "  inherited Label1: TLabel\r\n"
    "  end\r\n"
    "end\r\n";

// Properties are found by their full dotted name, as written, and nested objects come back as
// children in the order they appear.
TEST(FormFile, TextFormGivesTheComponentTree) {
  const Component form = readComponentText(kForm);
  EXPECT_EQ(form.className, "TForm1");
  EXPECT_EQ(form.name, "Form1");
  EXPECT_EQ(form.find("Left")->integer, 192);
  EXPECT_EQ(form.find("Top")->integer, -7);
  EXPECT_EQ(form.find("Caption")->text, "Pedido n\xBA '1'");
  EXPECT_EQ(form.find("Color")->kind, ValueKind::Ident);
  EXPECT_EQ(form.find("Color")->text, "clBtnFace");
  EXPECT_EQ(form.find("Font.Style")->elements, (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_EQ(form.find("Scale")->kind, ValueKind::Extended);
  EXPECT_DOUBLE_EQ(form.find("Scale")->number, 1.5);
  EXPECT_EQ(form.find("Total")->kind, ValueKind::Currency);
  // A currency value is held as a scaled integer: 12.3456c is 12.3456 times 10000, so 123456.
  EXPECT_EQ(form.find("Total")->integer, 123456);
  EXPECT_EQ(form.find("Mask")->integer, 255);
  EXPECT_EQ(form.find("Hint")->text, "first second");
  EXPECT_EQ(form.find("Enabled")->kind, ValueKind::True);
  EXPECT_EQ(form.find("Tag")->kind, ValueKind::Nil);
  EXPECT_EQ(form.find("OnCreate")->text, "FormCreate");
  // Hex digits inside braces may change case and be split by spaces or line breaks; each pair
  // gives one byte, so "0A0b FF" gives three bytes.
  EXPECT_EQ(form.find("Icon.Data")->text, std::string("\x0A\x0B\xFF", 3));
  ASSERT_EQ(form.find("Lines.Strings")->list.size(), 2u);
  EXPECT_EQ(form.find("Lines.Strings")->list[1].text, "two");
  ASSERT_EQ(form.find("Columns")->items.size(), 2u);
  EXPECT_EQ(form.find("Columns")->items[0].find("Width")->integer, 40);

  ASSERT_EQ(form.children.size(), 2u);
  const Component& panel = form.children[0];
  EXPECT_EQ(panel.className, "TPanel");
  ASSERT_EQ(panel.children.size(), 1u);
  EXPECT_EQ(panel.children[0].name, "Button1");
  EXPECT_EQ(panel.children[0].childPosition, 2);
  EXPECT_EQ(panel.children[0].find("Caption")->text, "&OK");
  EXPECT_EQ(form.children[1].flags, 1);  // inherited
}

// The resource is built from the same parsed tree, so both paths must come out equal; they are
// compared by writing each one out as a component stream.
TEST(FormFile, BothFormsReadTheSame) {
  const Component text = readFormFile(kForm);
  const std::string resource = writeFormResource(readComponentText(kForm));
  // The resource begins with 0xFF, and from offset 3 comes the class name in capitals, ended by a
  // null byte.
  EXPECT_EQ(static_cast<unsigned char>(resource[0]), 0xFF);
  EXPECT_EQ(resource.substr(3, 7), std::string("TFORM1\0", 7));
  const Component binary = readFormFile(resource);
  EXPECT_EQ(writeComponentStream(binary), writeComponentStream(text));
}

TEST(FormFile, OnlyTheTwoFormsAreForms) {
  // A bare component stream has no resource header; anything else is no text form.
  const std::string bare = writeComponentStream(readComponentText(kForm));
  // A bare stream, a few stray bytes, empty input, and two short runs that begin like a resource
  // header but do not hold a whole form; every one must be refused.
  for (const std::string& bytes : {bare, std::string("garbage"), std::string(),
                                   std::string("\xFF\x0B\x00", 3), std::string("\xFF\x0A\x00TFORM1", 9)})
    EXPECT_THROW(readFormFile(bytes), InvalidStreamFormat) << bytes;
  try {
    readFormFile("TPF0");
  } catch (const InvalidStreamFormat& e) {
    EXPECT_STREQ(e.what(), "Invalid stream format");
  }
}

TEST(FormFile, TextErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object Form1: TForm1\r\n  Left 1\r\nend", "Line 2: '=' expected"},
      {"object Form1: TForm1\r\n  Caption = 'open\r\nend", "Line 2: unterminated string"},
      {"object Form1: TForm1\r\n  Left = 1\r\n", "Line 3: identifier expected"},
      {"object Form1: TForm1\r\n  Data = {ABC}\r\nend", "Line 2: even number of hexadecimal digits expected"},
      {"object Form1: TForm1\r\nend\r\nend", "Line 3: end of text expected"},
      {"object Form1: TForm1\r\n  Left = )\r\nend", "Line 2: property value expected"},
  };
  // A text that parses without error fails its case; every error expected here is caught through
  // StreamError.
  for (const Case& c : cases) {
    try {
      readComponentText(c.text);
      ADD_FAILURE() << c.text;
    } catch (const StreamError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

}  // namespace
