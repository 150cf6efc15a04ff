// Sorting a grid by title clicks and its layout files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/client_dataset.h"
#include "support/grid_layout_file.h"
#include "support/grid_sort.h"
#include "tests/testlib/file_size_limit.h"
#include "tests/testlib/temp_folder.h"

using namespace support;
using platform::dataset::ClientDataSet;
using platform::dataset::FieldKind;

namespace {

// Builds raw bytes from small integers; each value keeps only its low eight bits, so 0xF5 stays
// one byte.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}
// Prefixes the text with its length as a single byte, the form every name and string takes in
// these layouts, so a text here must stay under 256 bytes.
std::string ss(const std::string& text) {
  return static_cast<char>(text.size()) + text;
}

// One column item as the layout files already kept in Dados/Cols hold it after a sort: every stored
// property, the title font in full with its colour as an identifier (or an integer when the colour has
// no name).
std::string columnItem(const std::string& field, const std::string& caption, const std::string& colorValue,
                       int width) {
  // The properties follow the order writeColumnLayout produces, because a written layout is
  // compared with these items byte for byte. The width takes one byte, so widths given here stay
  // below 256. The test reads the bytes {2, 0xF5} back as height -11.
  return bytes({1}) + ss("Expanded") + bytes({8}) + ss("FieldName") + bytes({6}) + ss(field) +
         ss("Title.Caption") + bytes({6}) + ss(caption) + ss("Title.Font.Charset") + bytes({7}) +
         ss("DEFAULT_CHARSET") + ss("Title.Font.Color") + colorValue + ss("Title.Font.Height") +
         bytes({2, 0xF5}) + ss("Title.Font.Name") + bytes({6}) + ss("MS Sans Serif") +
         ss("Title.Font.Style") + bytes({11, 0}) + ss("Width") + bytes({2, width}) + ss("Visible") +
         bytes({9}) + bytes({0});
}
// A colour given by name, the form columnItem's colorValue expects; a numeric colour such as the
// purple one is spliced in as raw bytes instead.
std::string ident(const std::string& name) {
  return bytes({7}) + ss(name);
}
std::string layout(const std::vector<std::string>& items) {
  // Puts the "TPF0" signature and header in front of the items and closes with three zero bytes.
  // The damaged-file cases show that a file without the signature, or one cut five bytes short, is
  // refused.
  std::string out = "TPF0" + ss("TColumnsWrapper") + ss("") + ss("Columns") + bytes({14});
  for (const auto& item : items) out += item;
  return out + bytes({0, 0, 0});
}

// Code (integer), Name (string), Text (memo): rows given as (code, name).
class GridFixture : public ::testing::Test {
 protected:
  // Rows go in as codes 3,1,2,4 with names c,b,a,d. Sorting by Code then gives 1,2,3,4, and
  // sorting by Name ascending gives codes 2,1,3,4, so the two sorts can be told apart. Binding the
  // grid gives it one default column per field.
  void SetUp() override {
    ds.addField({"Code", FieldKind::Integer});
    ds.addField({"Name", FieldKind::String, 20});
    ds.addField({"Text", FieldKind::Memo});
    ds.createDataSet();
    for (auto [code, name] : {std::pair{3, "c"}, {1, "b"}, {2, "a"}, {4, "d"}}) {
      ds.append();
      ds.field(0).setInteger(code);
      ds.field(1).setString(name);
      ds.post();
    }
    grid.setDataSet(&ds);
  }

  // Walks the dataset from its first row in its current index order, reading Code, and leaves the
  // cursor at the end.
  std::vector<int> codes() {
    std::vector<int> out;
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(static_cast<int>(ds.field(0).asInteger()));
    return out;
  }
  // Title colours in grid column order, which is where a sort leaves its mark.
  std::vector<std::int32_t> titleColors() {
    std::vector<std::int32_t> out;
    for (const auto& c : grid.columns()) out.push_back(c.titleFont.color);
    return out;
  }
  void write(const std::string& name, const std::string& content) { folder.write(name, content); }

  ClientDataSet ds{"cdsTest"};
  GridColumns grid;
  testlib::TempFolder folder;
};

// A designed column; with no caption given, caption() falls back to the field name, as the loaded
// "Code" columns show.
GridColumn col(const std::string& field, std::optional<std::string> caption = std::nullopt,
               bool visible = true) {
  GridColumn c;
  c.fieldName = field;
  c.titleCaption = std::move(caption);
  c.visible = visible;
  return c;
}

// W is the plain title colour, R marks the ascending sort column and M the descending one.
constexpr std::int32_t W = colors::clWindowText, R = colors::clRed, M = colors::clMaroon;

}  // namespace

TEST_F(GridFixture, TitleClicksToggleTheSortAndMarkTheTitles) {
  struct Step {
    int column;
    std::vector<int> codes;
    std::vector<std::int32_t> colors;
  };
  // For the Name steps, names a,b,c,d carry codes 2,1,3,4, and the next click reverses them to
  // 4,3,1,2.
  const Step steps[] = {
      {0, {1, 2, 3, 4}, {R, W, W}},  // first click: ascending
      {0, {4, 3, 2, 1}, {M, W, W}},  // second: descending
      {0, {1, 2, 3, 4}, {R, W, W}},  // third: ascending again
      {0, {4, 3, 2, 1}, {M, W, W}},
      {1, {2, 1, 3, 4}, {W, R, W}},  // another column while descending: ascending, not carried over
      {1, {4, 3, 1, 2}, {W, M, W}},
  };
  // After each click exactly one index definition exists and it is the active one, so repeated
  // clicks replace the definition rather than pile them up.
  for (const Step& step : steps) {
    OrdenaColuna(grid, step.column);
    EXPECT_EQ(codes(), step.codes) << "column " << step.column;
    EXPECT_EQ(titleColors(), step.colors);
    ASSERT_EQ(ds.indexDefs().size(), 1u);
    EXPECT_EQ(ds.indexName(), ds.indexDefs()[0].name);
  }
}

TEST_F(GridFixture, IndexNameIsTheMomentOfTheClick) {
  // The name must parse as a 14-digit number, at least base and below base + 86400000. It must
  // also be no lower than a clock reading taken just before the click, unless that reading is
  // above base + 86400000 - 1000, in which case that bound is used instead.
  const long long base = 693594LL * 86400000LL;
  const long long before = std::stoll(indexNameFromClock());
  OrdenaColuna(grid, 0);
  const std::string name = ds.indexDefs().at(0).name;
  EXPECT_EQ(name.size(), 14u);
  EXPECT_GE(std::stoll(name), std::min(before, base + 86400000LL - 1000));
  EXPECT_LT(std::stoll(name), base + 86400000LL);
  EXPECT_GE(std::stoll(name), base);
}

TEST_F(GridFixture, SortFailuresAreSwallowedButAMissingDatasetIsNot) {
  // Sorts ascending on Code first, so the later failures can be seen not to move the rows.
  OrdenaColuna(grid, 0);
  // A memo cannot be indexed: the titles are reset, the definition stays, the rows keep their order.
  OrdenaColuna(grid, 2);
  EXPECT_EQ(titleColors(), (std::vector<std::int32_t>{W, W, W}));
  ASSERT_EQ(ds.indexDefs().size(), 1u);
  EXPECT_EQ(ds.indexDefs()[0].fields, "Text");
  EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 4}));

  // A column whose field the dataset lacks.
  grid.setColumns({col("Missing")});
  // Sorting on a field the dataset lacks is swallowed too, and the single title ends unmarked.
  OrdenaColuna(grid, 0);
  EXPECT_EQ(titleColors(), (std::vector<std::int32_t>{W}));

  // No dataset: the error reaches the caller before anything changes.
  GridColumns unbound({col("Code")});
  // Marks the title first, so an untouched title can be told from a reset one.
  unbound.setTitleColor(0, R);
  EXPECT_THROW(OrdenaColuna(unbound, 0), InvalidCast);
  EXPECT_EQ(unbound.at(0).titleFont.color, R);
}

TEST_F(GridFixture, LoadingALayoutRestoresOnlyTheFirstMarkedSort) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    bool ascendingIndexBefore;  // the dataset already sorted ascending on the marked column
    std::vector<int> codes;
    std::vector<std::int32_t> colors;
  };
  // A colour stored as a number rather than a name; it is not a sort mark, and the load resets it
  // to W.
  const std::string purple = bytes({4, 0x80, 0, 0x80, 0});
  // In the first case, the maroon Code column is the first marked one, so Code is sorted
  // descending (4,3,2,1). The later red Name column is ignored and reset.
  const Case cases[] = {
      {"column 2 maroon and column 4 red",
       {columnItem("Name", "N1", ident("clWindowText"), 30), columnItem("Code", "C", ident("clMaroon"), 40),
        columnItem("Text", "T", purple, 50), columnItem("Name", "N2", ident("clRed"), 60)},
       false,
       {4, 3, 2, 1},
       {W, M, W, W}},  // every other title is reset, the purple one too
      {"a red column already sorted ascending turns round",
       {columnItem("Name", "N", ident("clRed"), 30), columnItem("Code", "C", ident("clBlack"), 40)},
       true,
       {4, 3, 1, 2},
       {M, W}},
      {"nothing marked: no sort",
       {columnItem("Code", "C", ident("clBlack"), 40)},
       false,
       {3, 1, 2, 4},
       {colors::clBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the indexes each time returns the rows to insertion order 3,1,2,4, which the
    // unmarked third case expects unchanged.
    ds.clearIndexDefs();
    ds.setIndexName("");
    if (c.ascendingIndexBefore) {
      // An active ascending index on Name. The red Name title then asks for a sort that is already
      // in place, so the load turns it round: d,c,b,a give 4,3,1,2 and the title turns M.
      ds.addIndexDef({"before", "Name", false});
      ds.setIndexName("before");
    }
    write("layout", layout(c.items));
    CarregaColunasGrid(grid, folder.path() + "layout");
    // Loading replaces the grid's columns with the file's, one per item.
    EXPECT_EQ(grid.count(), static_cast<int>(c.items.size()));
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(titleColors(), c.colors);
  }
  // The grid keeps the last case's single column, with caption and width taken from its item.
  EXPECT_EQ(grid.at(0).caption(), "C");
  EXPECT_EQ(grid.at(0).width, 40);
}

TEST_F(GridFixture, HandWrittenLayoutLoadsWithEveryProperty) {
  // A column that was never sorted, as layout files already kept hold it: no title font, an unknown
  // property.
  const std::string plain = bytes({1}) + ss("Alignment") + ident("taRightJustify") + ss("Expanded") +
                            bytes({8}) + ss("FieldName") + bytes({6}) + ss("Code") + ss("Width") +
                            bytes({3, 0x2C, 0x01}) + ss("Visible") + bytes({8}) + bytes({0});
  // The first caption holds a byte above 0x7F, which must come back unchanged.
  write("GridColsX", layout({columnItem("Name", "Nome do c\xE1lculo", ident("clWindowText"), 90), plain}));
  CarregaColunasGrid(grid, folder.path() + "GridColsX");
  ASSERT_EQ(grid.count(), 2);
  const GridColumn& a = grid.at(0);
  EXPECT_EQ(a.fieldName, "Name");
  EXPECT_EQ(a.caption(), "Nome do c\xE1lculo");
  EXPECT_EQ(a.width, 90);
  EXPECT_TRUE(a.visible);
  EXPECT_FALSE(a.expanded);
  EXPECT_TRUE(a.titleFontStored);
  EXPECT_EQ(a.titleFont.height, -11);
  EXPECT_EQ(a.titleFont.name, "MS Sans Serif");
  const GridColumn& b = grid.at(1);
  EXPECT_EQ(b.caption(), "Code");
  // The bytes {3, 0x2C, 0x01} in the plain item are read as width 300.
  EXPECT_EQ(b.width, 300);
  EXPECT_FALSE(b.visible);
  EXPECT_FALSE(b.titleFontStored);
  // The unknown Alignment property is kept aside in layoutExtras so that writing can put it back.
  // When written back, it lands after Width and before Visible, not where it was read.
  EXPECT_TRUE(b.layoutExtras.has_value());
  // Written back, the layout is the file it came from.
  EXPECT_EQ(writeColumnLayout(grid.columns()),
            layout({columnItem("Name", "Nome do c\xE1lculo", ident("clWindowText"), 90),
                    bytes({1}) + ss("Expanded") + bytes({8}) + ss("FieldName") + bytes({6}) + ss("Code") +
                        ss("Width") + bytes({3, 0x2C, 0x01}) + ss("Alignment") + ident("taRightJustify") +
                        ss("Visible") + bytes({8}) + bytes({0})}));
}

TEST_F(GridFixture, SavedLayoutLoadsBackWithWidthsOrderCaptionsAndSort) {
  // Name gets width 123 and is moved to the front. Column 1 is then Code, so two clicks leave Code
  // sorted descending with an M title.
  grid.setColumns({col("Code", "Cod"), col("Name"), col("Text", std::nullopt, false)});
  grid.setWidth(1, 123);
  grid.move(1, 0);
  OrdenaColuna(grid, 1);
  OrdenaColuna(grid, 1);  // descending on Code
  saveColumnLayout(grid, folder.path() + "saved");

  // A second dataset with the same fields, holding only the Code values in ds's current order. The
  // saved layout is loaded onto a fresh grid bound to it.
  ClientDataSet other("other");
  for (const auto& def : ds.fieldDefs()) other.addField(def);
  other.createDataSet();
  for (ds.first(); !ds.eof(); ds.next()) {
    other.append();
    other.field(0).setInteger(ds.field(0).asInteger());
    other.post();
  }
  GridColumns loaded;
  loaded.setDataSet(&other);
  CarregaColunasGrid(loaded, folder.path() + "saved");
  ASSERT_EQ(loaded.count(), 3);
  EXPECT_EQ(loaded.at(0).fieldName, "Name");
  EXPECT_EQ(loaded.at(0).width, 123);
  EXPECT_EQ(loaded.at(1).caption(), "Cod");
  EXPECT_FALSE(loaded.at(2).visible);
  // The descending mark travels with the file and is restored on Code, which is now the second
  // column.
  EXPECT_EQ(loaded.at(1).titleFont.color, M);
  std::vector<int> order;
  for (other.first(); !other.eof(); other.next())
    order.push_back(static_cast<int>(other.field(0).asInteger()));
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(GridFixture, DamagedOrMissingFilesChangeNothing) {
  // The grid starts with one ascending Code column titled Cod. Every bad file must leave exactly
  // that, with the rows still 1,2,3,4.
  grid.setColumns({col("Code", "Cod")});
  OrdenaColuna(grid, 0);
  const std::string item = columnItem("Name", "N", ident("clRed"), 30);
  const std::string good = layout({item});
  struct Case {
    const char* what;
    std::string content;
  };
  // The last case repeats the item until the items alone exceed kLayoutFileLimit, so only the size
  // check can refuse it.
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 5)},
      {"no signature", "XXXX" + good.substr(4)},
      {"empty", ""},
      {"a component without Columns", "TPF0" + ss("TForm") + ss("F") + bytes({0, 0})},
      {"a width that is a string", layout({bytes({1}) + ss("FieldName") + bytes({6}) + ss("Name") +
                                           ss("Width") + bytes({6}) + ss("30") + bytes({0})})},
      {"an unknown colour name", layout({columnItem("Name", "N", ident("clRainbow"), 30)})},
      {"a data packet", "<?xml version=\"1.0\"?><DATAPACKET/>"},
      {"a valid layout beyond the size limit",
       layout(std::vector<std::string>(kLayoutFileLimit / item.size() + 1, item))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("bad", c.content);
    CarregaColunasGrid(grid, folder.path() + "bad");
    ASSERT_EQ(grid.count(), 1);
    EXPECT_EQ(grid.at(0).caption(), "Cod");
    EXPECT_EQ(grid.at(0).titleFont.color, R);
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 4}));
  }
  // A file that does not exist is no error either, and the grid stays as it was.
  CarregaColunasGrid(grid, folder.path() + "absent");
  EXPECT_EQ(grid.at(0).caption(), "Cod");
}

// An empty column collection is the platform's "no columns of its own": whether a layout file already
// kept holds it or a grid bound to nothing was saved, it loads as one column per field, never as a blank
// grid.
TEST_F(GridFixture, AnEmptyLayoutLoadsAsOneColumnPerField) {
  // An unbound grid has no columns, so saving it writes an empty collection.
  GridColumns unbound;
  saveColumnLayout(unbound, folder.path() + "saved");
  write("written", layout({}));
  for (const char* name : {"saved", "written"}) {
    SCOPED_TRACE(name);
    // The designed column is set again on each pass, so the load must replace it with the three
    // field columns.
    grid.setColumns({col("Code", "Cod")});
    CarregaColunasGrid(grid, folder.path() + name);
    EXPECT_FALSE(grid.persistent());
    ASSERT_EQ(grid.count(), 3);
    EXPECT_EQ(grid.at(0).caption(), "Code");
    EXPECT_EQ(grid.at(2).caption(), "Text");
  }
}

TEST_F(GridFixture, ABareNameIsLookedUpInTheCurrentDirectory) {
  write("GridColsBare", layout({columnItem("Name", "Here", ident("clWindowText"), 30)}));
  // The previous directory is restored right after the load, so that code running later does not
  // work in the temp folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  CarregaColunasGrid(grid, "GridColsBare");
  std::filesystem::current_path(previous);
  EXPECT_EQ(grid.at(0).caption(), "Here");
}

// Missing folders are made; where they cannot be (a file stands in the way) the file's creation fails.
TEST(GridLayoutFile, SavingMakesMissingFoldersOrFailsWithAFileCreationError) {
  GridColumns grid({col("Code")});
  testlib::TempFolder folder;
  // Neither Dados nor Cols exists yet; saving creates both.
  saveColumnLayout(grid, folder.path() + "Dados/Cols/GridColsKovrelItens");
  CarregaColunasGrid(grid, folder.path() + "Dados/Cols/GridColsKovrelItens");
  // Loading the file back gives a designed (persistent) grid holding the saved column.
  EXPECT_TRUE(grid.persistent());
  ASSERT_EQ(grid.count(), 1);
  EXPECT_EQ(grid.at(0).fieldName, "Code");

  // An empty file named Arquivo sits where a folder must go, so the folders cannot be made.
  testlib::writeFile(folder.path() + "Arquivo", "");
  try {
    saveColumnLayout(grid, folder.path() + "Arquivo/Cols/GridColsKovrelItens");
    FAIL() << "no error";
  } catch (const LayoutFileError& e) {
    // rfind with position 0 checks that the message begins with the quoted path, whatever system
    // reason follows it.
    EXPECT_EQ(std::string(e.what()).rfind(
                  "Cannot create file \"" + folder.path() + "Arquivo/Cols/GridColsKovrelItens\"", 0),
              0u)
        << e.what();
  }
}

TEST(GridColumnsDefault, WithoutDesignedColumnsTheGridFollowsTheFields) {
  ClientDataSet ds("cds");
  ds.addField({"A", FieldKind::Integer});
  ds.addField({"B", FieldKind::String, 5});
  ds.createDataSet();
  GridColumns grid;
  // Without a dataset the grid has no columns. Binding one gives one non-persistent column per
  // field, captioned with the field name.
  EXPECT_EQ(grid.count(), 0);
  grid.setDataSet(&ds);
  ASSERT_EQ(grid.count(), 2);
  EXPECT_FALSE(grid.persistent());
  EXPECT_EQ(grid.at(1).caption(), "B");
  grid.setTitleColor(1, colors::clRed);
  EXPECT_EQ(grid.at(1).titleFont.color, colors::clRed);  // kept while the fields stay

  ClientDataSet other("other");
  other.addField({"X", FieldKind::Integer});
  other.createDataSet();
  // Binding a dataset with other fields rebuilds the columns from the new fields.
  grid.setDataSet(&other);
  ASSERT_EQ(grid.count(), 1);
  EXPECT_EQ(grid.at(0).fieldName, "X");
}

// A layout that cannot be written in full (a full disk, here the file size limit) leaves the one the
// file had, and nothing else beside it.
TEST(GridLayoutFile, ALayoutThatCannotBeWrittenInFullLeavesTheOldOne) {
  testlib::TempFolder folder;
  const std::string path = folder.path() + "Dados/Cols/GridColsKovrelItens";
  // A small layout, saved first, is the one that must survive.
  GridColumns narrow({col("Code", "Cod")});
  saveColumnLayout(narrow, path);
  const std::string before = testlib::readFile(path);
  ASSERT_FALSE(before.empty());
  // A hundred columns make a layout more than 1000 bytes bigger than the old file, so a limit of
  // the old size plus 100 cannot hold it.
  GridColumns wide(std::vector<GridColumn>(100, col("Name", "Nome")));
  ASSERT_GT(writeColumnLayout(wide.columns()).size(), before.size() + 1000);
  try {
    // The limit is scoped to the try block, so it is lifted as the error leaves the block, before
    // the file is read back.
    testlib::FileSizeLimit full(before.size() + 100);
    saveColumnLayout(wide, path);
    FAIL() << "a cut layout was reported as saved";
  } catch (const LayoutFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path + "\". File too large", 0), 0u)
        << e.what();
  }
  // The old content is intact, and no temporary or partial file is left beside it.
  EXPECT_EQ(testlib::readFile(path), before);
  EXPECT_EQ(testlib::filesIn(folder.path() + "Dados/Cols"), std::vector<std::string>{"GridColsKovrelItens"});
}
