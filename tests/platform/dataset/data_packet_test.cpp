// XML data packets: the bytes written, packets in the platform's format, failures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dataset/client_dataset.h"
#include "tests/testlib/temp_folder.h"

namespace platform::dataset {
namespace {

namespace fs = std::filesystem;

using testlib::readFile;
using testlib::writeFile;

// Fields of every kind a rule file holds.
void defineFields(ClientDataSet& ds) {
  // One field of each kind that kMetadata describes: Integer as i4, the 20-wide String as string
  // with WIDTH, Smallint as i2, and Memo as bin.hex with SUBTYPE Text.
  ds.addField({"CodCalc", FieldKind::Integer});
  ds.addField({"Nome", FieldKind::String, 20});
  ds.addField({"Os_item", FieldKind::Smallint});
  ds.addField({"Regras", FieldKind::Memo});
}

void addRow(ClientDataSet& ds, const char* codCalc, const std::string& nome, const char* osItem,
            const std::string& regras) {
  // Each value is set through text. An empty string leaves the field null, which is why a row of
  // empty strings is written as a bare <ROW/>.
  ds.append();
  ds.field(0).setString(codCalc);
  ds.field(1).setString(nome);
  ds.field(2).setString(osItem);
  ds.field(3).setString(regras);
  ds.post();
}

std::vector<std::vector<std::string>> rowsOf(ClientDataSet& ds) {
  std::vector<std::vector<std::string>> rows;
  // Null fields are rendered as "<null>" so that they can be told apart from empty text. The walk
  // from first to eof leaves the cursor past the last row.
  for (ds.first(); !ds.eof(); ds.next()) {
    rows.emplace_back();
    for (int i = 0; i < ds.fieldCount(); ++i)
      rows.back().push_back(ds.field(i).isNull() ? "<null>" : ds.field(i).asString());
  }
  return rows;
}

// The two spaces between the XML declaration and DATAPACKET are part of the expected bytes.
const std::string kHeader = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">";
// The field list ends at </FIELDS>. Each packet adds its own PARAMS element and closes METADATA
// after it.
const std::string kMetadata =
    "<METADATA><FIELDS><FIELD attrname=\"CodCalc\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Os_item\" fieldtype=\"i2\"/>"
    "<FIELD attrname=\"Regras\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS>";

class Packets : public testing::Test {
 protected:
  void SetUp() override { defineFields(ds); }

  ClientDataSet ds{"cdsFormItens"};
  testlib::TempFolder folder;
  // Members are built in declaration order, so folder exists before its path is read here. Placing
  // dir above folder would read the path of a folder that has not been built yet.
  fs::path dir = folder.path();
};

TEST_F(Packets, WritesThePlatformsBytes) {
  ds.createDataSet();
  // The name carries an apostrophe, a byte above 127, double quotes and the three markup
  // characters. The memo carries CR LF.
  addRow(ds, "1", "D'\xE1gua \"x\" <&>", "2", "I.QTD > 0 and\r\nO.TIPO = 2");
  addRow(ds, "", "", "", "");
  addRow(ds, "-5", "  blanks  ", "1", "\t");
  ds.saveToFile((dir / "f.xml").string());
  // Apostrophe, quote, <, & and > become entity references. The byte above 127 is written raw, CR,
  // LF and tab become &#13;, &#10; and &#9;, spaces are kept as they are, and null fields are left
  // out of their ROW.
  EXPECT_EQ(readFile(dir / "f.xml"),
            kHeader + kMetadata +
                "<PARAMS/></METADATA><ROWDATA>"
                "<ROW CodCalc=\"1\" Nome=\"D&apos;\xE1gua &quot;x&quot; &lt;&amp;&gt;\" Os_item=\"2\" "
                "Regras=\"I.QTD &gt; 0 and&#13;&#10;O.TIPO = 2\"/>"
                "<ROW/>"
                "<ROW CodCalc=\"-5\" Nome=\"  blanks  \" Os_item=\"1\" Regras=\"&#9;\"/>"
                "</ROWDATA></DATAPACKET>");
}

TEST_F(Packets, EmptyDatasetWritesAnEmptyRowData) {
  ds.createDataSet();
  // With no rows, ROWDATA is still written as an open and close pair, not as an empty-element tag.
  ds.saveToFile((dir / "f.xml").string());
  EXPECT_EQ(readFile(dir / "f.xml"),
            kHeader + kMetadata + "<PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");
}

TEST_F(Packets, SaveAndLoadKeepEveryByteAndTheOrderOfTheRows) {
  std::string every;
  // Every byte from 1 to 255. NUL is left out because a packet cannot carry it, as a case further
  // down shows.
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  // The line breaks are CR LF, a lone LF, LF then CR, and a trailing CR. All of them must survive
  // the round trip unchanged.
  const std::string lines = "select *\r\n  from os\r\nwhere codos = :cod\n\rx\r";
  ds.createDataSet();
  // The literal text "&amp;" must be escaped again when saved so that it reads back as those five
  // characters, not as "&".
  addRow(ds, "3", "\x80\x9F\xA0\xFF&amp;", "1", every);
  ds.first();
  ds.insert();  // before the first row: the file keeps the order of the rows
  // The largest 32-bit value. Nome and Os_item stay null in this row.
  ds.field(0).setInteger(2147483647);
  ds.field(3).setString(lines);
  ds.post();
  // The third member is the descending flag, so rows is captured under a descending CodCalc order.
  ds.addIndexDef({"ix", "CodCalc", true});
  ds.setIndexName("ix");
  const auto before = rowsOf(ds);
  const std::string path = (dir / "f.xml").string();
  ds.saveToFile(path);

  ClientDataSet loaded("copy");
  defineFields(loaded);
  loaded.loadFromFile(path);
  // loaded has no index definitions, so its rows appear in the order the file lists them.
  EXPECT_EQ(rowsOf(loaded),
            (std::vector<std::vector<std::string>>{{"2147483647", "<null>", "<null>", lines},
                                                   {"3", "\x80\x9F\xA0\xFF&amp;", "1", every}}));
  // The dataset's own index survives its reload.
  ds.loadFromFile(path);
  // The reload keeps ds's own index, so the rows come back in the same order as before the save.
  EXPECT_EQ(rowsOf(ds), before);
  loaded.saveToFile((dir / "g.xml").string());
  // A dataset loaded from a packet saves it again byte for byte.
  EXPECT_EQ(readFile(dir / "g.xml"), readFile(path));
}

TEST_F(Packets, ReadsAHandWrittenPacketWithReferencesAndLiteralLineBreaks) {
  // The file uses CR LF between elements and an LCID parameter. It has decimal and hex character
  // references, literal CR LF and tab inside an attribute, and a single-quoted attribute.
  writeFile(dir / "f.xml",
            "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">" + kMetadata +
                "<PARAMS LCID=\"1046\"/></METADATA><ROWDATA>\r\n"
                "<ROW CodCalc=\"-2147483648\" Nome=\"Cora&#231;&#xE3;o &#8364;\" Os_item=\"-32768\" "
                "Regras=\"a\r\n\tb&#13;&#10;c\"/>\r\n"
                "<ROW Nome='single &quot;quoted&quot;'/>\r\n"
                "</ROWDATA></DATAPACKET>\r\n");
  ds.loadFromFile((dir / "f.xml").string());
  // The references become single bytes of 8-bit text, as the expected name shows. Literal line
  // breaks and the tab inside the attribute are kept, and the smallest Integer and Smallint values
  // are accepted.
  EXPECT_EQ(rowsOf(ds), (std::vector<std::vector<std::string>>{
                            {"-2147483648", "Cora\xE7\xE3o \x80", "-32768", "a\r\n\tb\r\nc"},
                            {"<null>", "single \"quoted\"", "<null>", "<null>"}}));
}

TEST_F(Packets, ReadsAPacketWithAChangeLog) {
  // Row 1 as loaded, row 2 modified by row 4 (which carries only the changed field), row 3 deleted,
  // row 5 inserted.
  writeFile(dir / "f.xml", kHeader + kMetadata +
                               "<PARAMS CHANGE_LOG=\"3 0 2 4 2 8 5 0 4\"/></METADATA><ROWDATA>"
                               "<ROW CodCalc=\"1\" Nome=\"a\"/>"
                               "<ROW RowState=\"1\" CodCalc=\"2\" Nome=\"b\" Os_item=\"1\"/>"
                               "<ROW RowState=\"2\" CodCalc=\"3\" Nome=\"c\"/>"
                               "<ROW RowState=\"8\" Nome=\"B\"/>"
                               "<ROW RowState=\"4\" CodCalc=\"5\" Nome=\"e\"/>"
                               "</ROWDATA></DATAPACKET>");
  // The CHANGE_LOG is read in threes: row, the row it changes (0 for none), and the state. Row 3
  // is dropped, row 4's Nome "B" overlays row 2, whose other fields remain, and inserted row 5 is
  // shown.
  ds.loadFromFile((dir / "f.xml").string());
  EXPECT_EQ(rowsOf(ds),
            (std::vector<std::vector<std::string>>{
                {"1", "a", "<null>", "<null>"}, {"2", "B", "1", "<null>"}, {"5", "e", "<null>", "<null>"}}));

  // Rows filled by inserts and never merged: every row carries RowState 4.
  writeFile(dir / "g.xml", kHeader + kMetadata +
                               "<PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/></METADATA><ROWDATA>"
                               "<ROW RowState=\"4\" CodCalc=\"9\"/><ROW RowState=\"4\" CodCalc=\"8\"/>"
                               "</ROWDATA></DATAPACKET>");
  // When every row is a never-merged insert, all rows are shown in file order.
  ds.loadFromFile((dir / "g.xml").string());
  EXPECT_EQ(rowsOf(ds), (std::vector<std::vector<std::string>>{{"9", "<null>", "<null>", "<null>"},
                                                               {"8", "<null>", "<null>", "<null>"}}));
}

TEST_F(Packets, AFileThatDoesNotFitFailsAndLeavesTheDatasetClosed) {
  const std::string rows = "<PARAMS/></METADATA><ROWDATA><ROW CodCalc=\"1\"/></ROWDATA></DATAPACKET>";
  auto metadataWith = [](const std::string& from, const std::string& to) {
    std::string m = kMetadata;
    // find must succeed. If `from` is not in kMetadata, find returns npos and replace throws
    // std::out_of_range.
    m.replace(m.find(from), from.size(), to);
    return m;
  };
  // The number cases stop wraparound: 4294967296 is 2^32, which would wrap to 0 in 32 bits,
  // -2147483649 is one below the Integer minimum, and 32768 is one above the Smallint maximum. A
  // WIDTH of 4294967316 is 2^32 + 20, and a change-log row of 4294967297 is 2^32 + 1, so a 32-bit
  // read of either would silently become 20 or 1.
  const std::pair<std::string, std::string> cases[] = {
      {kHeader + metadataWith("<FIELD attrname=\"Os_item\" fieldtype=\"i2\"/>", "") + rows,
       "Field 'Os_item' not found"},
      {kHeader +
           metadataWith("\"CodCalc\" fieldtype=\"i4\"", "\"CodCalc\" fieldtype=\"string\" WIDTH=\"4\"") +
           rows,
       "Type mismatch for field 'CodCalc', expecting: Integer actual: String"},
      {kHeader + metadataWith("WIDTH=\"20\"", "WIDTH=\"30\"") + rows,
       "Size mismatch for field 'Nome', expecting: 20 actual: 30"},
      {kHeader + metadataWith("fieldtype=\"i2\"", "fieldtype=\"r8\"") + rows, "unsupported field type 'r8'"},
      {kHeader + kMetadata + "<PARAMS/></METADATA><ROWDATA><ROW CodCalc=\"x1\"/></ROWDATA></DATAPACKET>",
       "Invalid value 'x1' for field 'CodCalc'"},
      // Values beyond the field's width.
      {kHeader + kMetadata +
           "<PARAMS/></METADATA><ROWDATA><ROW CodCalc=\"4294967296\"/></ROWDATA></DATAPACKET>",
       "Invalid value '4294967296' for field 'CodCalc'"},
      {kHeader + kMetadata +
           "<PARAMS/></METADATA><ROWDATA><ROW CodCalc=\"-2147483649\"/></ROWDATA></DATAPACKET>",
       "Invalid value '-2147483649' for field 'CodCalc'"},
      {kHeader + kMetadata + "<PARAMS/></METADATA><ROWDATA><ROW Os_item=\"32768\"/></ROWDATA></DATAPACKET>",
       "Invalid value '32768' for field 'Os_item'"},
      {kHeader + metadataWith("WIDTH=\"20\"", "WIDTH=\"4294967316\"") + rows,
       "Field 'Nome' has no valid WIDTH"},
      {kHeader + kMetadata +
           "<PARAMS CHANGE_LOG=\"4294967297 0 4\"/></METADATA><ROWDATA><ROW RowState=\"4\" CodCalc=\"9\"/>"
           "</ROWDATA></DATAPACKET>",
       "Invalid CHANGE_LOG"},
      // A NUL byte would be written back raw, and that file would not be read again.
      {kHeader + kMetadata +
           "<PARAMS/></METADATA><ROWDATA><ROW CodCalc=\"1\" Regras=\"a&#0;b\"/></ROWDATA></DATAPACKET>",
       "Field 'Regras' holds '&#0;', a NUL character, which a data packet cannot carry"},
      {kHeader + kMetadata + "<PARAMS/></METADATA><ROWDATA><ROW Nome=\"&#x00;\"/></ROWDATA></DATAPACKET>",
       "Field 'Nome' holds '&#x00;', a NUL character"},
      {kHeader + metadataWith("\"Regras\"", "\"Regras&#0;\"") + rows, "A field name holds '&#0;'"},
      // Fields are found by name ignoring case: of two with one name, one would be lost.
      {kHeader +
           metadataWith("</FIELDS>",
                        "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>") +
           rows,
       "Field 'Nome' is named twice ('Nome' and 'NOME')"},
      {kHeader +
           metadataWith("</FIELDS>",
                        "<FIELD attrname=\"Regras\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS>") +
           rows,
       "Field 'Regras' is named twice"},
      {kHeader + kMetadata +
           "<PARAMS/></METADATA><ROWDATA><ROW CodCalc=\"1\"/><ROW CodCalc=\"1\" Nome=\"a\" "
           "CodCalc=\"2\"/></ROWDATA>"
           "</DATAPACKET>",
       "Row 2 names 'CodCalc' twice"},
      {"<DATAPACKET><ROWDATA>", "Not a valid data packet"},
      {"", "Not a valid data packet"},
  };
  for (const auto& [bytes, message] : cases) {
    // Each case starts from an open dataset holding one row, so the check below shows that the
    // failed load closed it.
    ds.createDataSet();
    addRow(ds, "1", "x", "1", "y");
    writeFile(dir / "f.xml", bytes);
    try {
      ds.loadFromFile((dir / "f.xml").string());
      ADD_FAILURE() << "loaded: " << message;
    } catch (const FileError& e) {
      // The message must hold both the reason and the file's name.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("f.xml"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ds.active());
  }
}

// The platform's text names the file, the system's the reason.
TEST_F(Packets, MissingFileLeavesTheDatasetClosed) {
  ds.createDataSet();
  addRow(ds, "1", "x", "1", "y");
  // The folder "none" is never made, so creating the file fails with ENOENT.
  const std::string unmade = (dir / "none" / "made.xml").string();
  try {
    ds.saveToFile(unmade);
    ADD_FAILURE() << "saved";
  } catch (const FileError& e) {
    // The text is the platform's message with the quoted path and a full stop, then the system's
    // reason from strerror.
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + unmade + "\". " + std::strerror(ENOENT));
  }
  ds.edit();
  // The dataset is left in edit mode, with a pending change, when the load is tried.
  ds.field(1).setString("pending");
  const std::string path = (dir / "none.xml").string();
  try {
    ds.loadFromFile(path);
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". " + std::strerror(ENOENT));
  }
  EXPECT_FALSE(ds.active());
  // A closed dataset refuses emptyDataSet, which confirms that the failed load closed it even
  // though an edit was pending.
  EXPECT_THROW(ds.emptyDataSet(), DataSetError);
}

// A folder or a pipe where the file should be fails at once, naming the file.
TEST_F(Packets, WhatIsNoRegularFileFailsNamingIt) {
  fs::create_directory(dir / "folder.xml");
  // A FIFO with no writer blocks a plain open for reading, so this case would hang unless the
  // file's kind is checked before it is opened.
  ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
  for (const char* name : {"folder.xml", "fifo.xml"}) {
    ds.createDataSet();
    const std::string path = (dir / name).string();
    try {
      ds.loadFromFile(path);
      ADD_FAILURE() << name;
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Not a regular file");
    }
    EXPECT_FALSE(ds.active());
  }
}

TEST_F(Packets, SavingIntoAMissingFolderFails) {
  ds.createDataSet();
  EXPECT_THROW(ds.saveToFile((dir / "no" / "f.xml").string()), FileError);
  // A failed save makes no folders along the path.
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(Packets, SavingPostsThePendingEdit) {
  ds.createDataSet();
  ds.insert();
  ds.field(0).setInteger(4);
  // The save posts the pending insert first: the dataset returns to Browse and the new row is in
  // the file.
  ds.saveToFile((dir / "f.xml").string());
  EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);
  EXPECT_NE(readFile(dir / "f.xml").find("<ROW CodCalc=\"4\"/>"), std::string::npos);
}

TEST_F(Packets, ADatasetWithoutDeclaredFieldsTakesThePacketsFields) {
  ds.createDataSet();
  addRow(ds, "1", "x", "2", "y");
  ds.saveToFile((dir / "f.xml").string());
  ClientDataSet bare("bare");
  // A dataset with no fields of its own takes them from the packet's METADATA, including kind and
  // width.
  bare.loadFromFile((dir / "f.xml").string());
  ASSERT_EQ(bare.fieldCount(), 4);
  EXPECT_EQ(bare.field(1).kind(), FieldKind::String);
  EXPECT_EQ(bare.field(1).size(), 20);
  EXPECT_EQ(bare.field(2).kind(), FieldKind::Smallint);
  EXPECT_EQ(bare.field(3).kind(), FieldKind::Memo);
  EXPECT_EQ(rowsOf(bare), (std::vector<std::vector<std::string>>{{"1", "x", "2", "y"}}));
}

}  // namespace
}  // namespace platform::dataset
