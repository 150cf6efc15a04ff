// The data-aware grid, its model and the data-aware memo, as real widgets on the offscreen platform.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "platform/dataset/client_dataset.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {
namespace {

using dataset::ClientDataSet;
using dataset::FieldKind;

// One application for the whole run, made before the first test and destroyed after the last one,
// before the program's exit handlers run.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[32] = "platform_ui_grid_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

GridColumn column(const std::string& field, std::optional<std::string> caption = std::nullopt) {
  GridColumn c;
  c.fieldName = field;
  c.titleCaption = std::move(caption);
  return c;
}

// Code (integer), Nome (string), Valor (currency), Texto (memo).
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.addField({"Code", FieldKind::Integer});
    ds.addField({"Nome", FieldKind::String, 30});
    ds.addField({"Valor", FieldKind::Currency});
    ds.addField({"Texto", FieldKind::Memo});
    ds.createDataSet();
    add(3,
        "Ca\xE7"
        "a",
        125000, "linha 1\r\nlinha 2");
    add(1, "Abelha", 5, "");
    add(2, "Boi", -10000, "s\xF3 LF\nfim");
  }

  void add(int code, const char* nome, std::int64_t valor, const char* texto) {
    ds.append();
    ds.field(0).setInteger(code);
    ds.field(1).setString(nome);
    ds.field(2).setCurrency(valor);
    ds.field(3).setString(texto);
    ds.post();
  }

  QString cell(DbGrid& grid, int row, int col) { return grid.model().index(row, col).data().toString(); }

  ClientDataSet ds{"cdsTest"};
};

TEST_F(GridTest, CellsShowTheFieldsAsThePlatformDoes) {
  DbGrid grid(
      {column("Nome", "Descri\xE7\xE3o"), column("Valor"), column("Code"), column("Texto"), column("Falta")});
  grid.setDataSet(&ds);
  ds.first();
  ASSERT_EQ(grid.model().rowCount(), 3);
  ASSERT_EQ(grid.model().columnCount(), 5);
  EXPECT_EQ(cell(grid, 0, 0), QString::fromUtf8("Caça"));
  EXPECT_EQ(cell(grid, 0, 1), QString("12,50"));
  EXPECT_EQ(cell(grid, 2, 1), QString("-1,00"));
  EXPECT_EQ(cell(grid, 1, 1), QString("0,00"));
  EXPECT_EQ(cell(grid, 0, 3), QString("(MEMO)"));
  EXPECT_EQ(cell(grid, 1, 3), QString("(memo)"));
  EXPECT_EQ(cell(grid, 0, 4), QString());  // a column whose field the dataset lacks
  EXPECT_EQ(grid.model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("Descrição"));
  EXPECT_EQ(grid.model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Code"));
  // Reading rows for the view moves nothing.
  EXPECT_EQ(ds.recNo(), 1);
}

TEST_F(GridTest, ColumnsGiveTitlesColoursWidthsAndVisibility) {
  std::vector<GridColumn> designed = {column("Code", "Cod"), column("Nome"), column("Valor")};
  designed[0].width = 33;
  designed[2].visible = false;
  designed[1].titleFont.color = colors::clRed;
  DbGrid grid(designed);
  grid.setDataSet(&ds);
  EXPECT_EQ(grid.columnWidth(0), 33);
  EXPECT_TRUE(grid.isColumnHidden(2));
  EXPECT_EQ(grid.model().headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
            QColor(255, 0, 0));
  grid.columns().setTitleColor(1, colors::clMaroon);
  EXPECT_EQ(grid.model().headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
            QColor(128, 0, 0));

  // A width changed with the mouse goes into the column list, so a saved layout keeps it.
  grid.horizontalHeader()->resizeSection(1, 150);
  EXPECT_EQ(grid.columns().at(1).width, 150);
  // So does an order changed by dragging a title.
  grid.horizontalHeader()->moveSection(0, 1);
  EXPECT_EQ(grid.columns().at(0).fieldName, "Nome");
  EXPECT_EQ(grid.columns().at(1).fieldName, "Code");
  EXPECT_EQ(grid.model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Cod"));
}

TEST_F(GridTest, TitleClicksAndCellClicksAreSignalled) {
  DbGrid grid;
  grid.setDataSet(&ds);
  grid.resize(500, 300);
  grid.show();
  QSignalSpy titles(&grid, &DbGrid::titleClicked);
  QSignalSpy cells(&grid, &DbGrid::cellClicked);
  QHeaderView* header = grid.horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  ASSERT_EQ(titles.count(), 1);
  EXPECT_EQ(titles[0][0].toInt(), 1);
  const QRect rect = grid.visualRect(grid.model().index(2, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
  ASSERT_EQ(cells.count(), 1);
  EXPECT_EQ(cells[0][0].toInt(), 2);
  // The clicked row became the dataset's current row before the signal.
  EXPECT_EQ(ds.recNo(), 3);
}

// The view's rows follow every kind of change of the dataset; the tester checks that the model
// tells Qt the truth at each step.
TEST_F(GridTest, FollowsTheDatasetThroughEveryChange) {
  DbGrid grid;
  QAbstractItemModelTester tester(&grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  grid.setDataSet(&ds);
  auto codes = [&] {
    std::vector<int> out;
    for (int r = 0; r < grid.model().rowCount(); ++r) out.push_back(cell(grid, r, 0).toInt());
    return out;
  };
  EXPECT_EQ(codes(), (std::vector<int>{3, 1, 2}));

  ds.setRecNo(2);
  ds.insert();
  ds.field(0).setInteger(9);
  ds.post();
  EXPECT_EQ(codes(), (std::vector<int>{3, 9, 1, 2}));
  EXPECT_EQ(grid.currentIndex().row(), 1);

  ds.addIndexDef({"byCode", "Code", false});
  ds.setIndexName("byCode");
  EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 9}));
  ds.setRecNo(1);
  ds.edit();
  ds.field(0).setInteger(5);
  ds.post();  // the row moves to its place in the index
  EXPECT_EQ(codes(), (std::vector<int>{2, 3, 5, 9}));

  ds.setRecNo(4);
  ds.remove();
  EXPECT_EQ(codes(), (std::vector<int>{2, 3, 5}));

  ds.setFilter("Code = 3");
  ds.setFiltered(true);
  EXPECT_EQ(codes(), (std::vector<int>{3}));
  ds.setFiltered(false);

  ds.close();
  EXPECT_EQ(grid.model().rowCount(), 0);
  ds.createDataSet();
  EXPECT_EQ(grid.model().rowCount(), 0);
  add(7, "x", 0, "");
  EXPECT_EQ(codes(), (std::vector<int>{7}));
  grid.setDataSet(nullptr);
  EXPECT_EQ(grid.model().rowCount(), 0);
}

TEST_F(GridTest, SuspendedDisplayIsRefreshedOnceOnResume) {
  DbGrid grid;
  grid.setDataSet(&ds);
  QSignalSpy resets(&grid.model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&grid.model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy changes(&grid.model(), &QAbstractItemModel::dataChanged);
  ds.disableControls();
  for (int i = 0; i < 50; ++i) add(100 + i, "n", i, "");
  for (ds.first(); !ds.eof(); ds.next()) {
    ds.edit();
    ds.field(2).setCurrency(1);
    ds.post();
  }
  EXPECT_EQ(resets.count() + inserts.count() + changes.count(), 0);
  ds.enableControls();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(grid.model().rowCount(), 53);
}

TEST_F(GridTest, CurrentRowFollowsBothWaysAndEditingWritesThrough) {
  DbGrid grid({column("Code"), column("Nome")});
  grid.setDataSet(&ds);
  ds.setRecNo(3);
  EXPECT_EQ(grid.currentIndex().row(), 2);
  grid.setCurrentIndex(grid.model().index(0, 1));
  EXPECT_EQ(ds.recNo(), 1);

  // Editing a cell puts the dataset in edit mode and writes through the field.
  ASSERT_TRUE(grid.model().setData(grid.model().index(1, 1), QString::fromUtf8("Ávila"), Qt::EditRole));
  EXPECT_EQ(ds.state(), ClientDataSet::State::Edit);
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_EQ(ds.field(1).asString(), "\xC1vila");
  EXPECT_EQ(grid.model().headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("I"));
  // Leaving the row posts it.
  grid.setCurrentIndex(grid.model().index(2, 1));
  EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);
  EXPECT_EQ(cell(grid, 1, 1), QString::fromUtf8("Ávila"));

  // A text the field cannot take is an error box; the row keeps its value.
  MessageRecorder boxes;
  EXPECT_FALSE(grid.model().setData(grid.model().index(2, 0), QString("abc"), Qt::EditRole));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("'abc' is not a valid integer value"), std::string::npos);
  ds.cancel();
  EXPECT_EQ(cell(grid, 2, 0), QString("2"));
}

TEST_F(GridTest, MemoKeepsTheBytesOfATextItDoesNotChange) {
  DbMemo memo;
  memo.bind(&ds, "Texto");
  ds.first();
  EXPECT_EQ(memo.toPlainText(), QString("linha 1\nlinha 2"));
  EXPECT_EQ(memo.fieldText(), "linha 1\r\nlinha 2");
  ds.setRecNo(3);
  EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("só LF\nfim"));
  EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);

  // Typing writes through the field.
  memo.moveCursor(QTextCursor::End);
  memo.insertPlainText("!");
  EXPECT_EQ(ds.state(), ClientDataSet::State::Edit);
  EXPECT_EQ(ds.field(3).asString(), "s\xF3 LF\nfim!");
  ds.cancel();
  EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("só LF\nfim"));

  // Unbound or closed: nothing to edit.
  ds.close();
  EXPECT_TRUE(memo.isReadOnly());
}

// Keys typed into a memo, as a person types them: what the person did not change keeps its bytes,
// whatever line breaks the text had; a line break the person types is CR LF.
TEST_F(GridTest, MemoEditsChangeOnlyWhatWasTyped) {
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };
  struct Case {
    const char* what;
    const char* before;
    int cursor;        // where the cursor is put (characters shown; -1: the end)
    int selectTo;      // with the cursor, the end of a selection (-1: none)
    const char* text;  // typed first
    std::vector<Key> keys;
    const char* after;
  };
  const char* const lines = "linha1\r\nlinha2\nlinha3\r\n";
  const Case cases[] = {
      {"a letter at the end", lines, -1, -1, "X", {}, "linha1\r\nlinha2\nlinha3\r\nX"},
      {"Enter before a lone LF", lines, 13, -1, "", {{Qt::Key_Return}}, "linha1\r\nlinha2\r\n\nlinha3\r\n"},
      {"Enter after a lone LF", lines, 14, -1, "", {{Qt::Key_Return}}, "linha1\r\nlinha2\n\r\nlinha3\r\n"},
      {"Backspace at a lone LF", lines, 14, -1, "", {{Qt::Key_Backspace}}, "linha1\r\nlinha2linha3\r\n"},
      {"Delete of a CR LF", "a\r\nb\nc", 1, -1, "", {{Qt::Key_Delete}}, "ab\nc"},
      {"a selection over line breaks replaced", "a\nb\r\nc\rd", 1, 6, "Z", {}, "aZd"},
      {"a lone CR kept", "a\rb", -1, -1, "X", {}, "a\rbX"},
      {"an empty text gets CR LF", "", 0, -1, "a", {{Qt::Key_Return}, {Qt::Key_B}}, "a\r\nb"},
      {"accents typed and kept", "p\xE3o\nc\xE9u", -1, -1, "\xC3\xA1", {}, "p\xE3o\nc\xE9u\xE1"},
      {"undo gives the bytes back", "x\ny", -1, -1, "Z", {{Qt::Key_Z, Qt::ControlModifier}}, "x\ny"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ds.setRecNo(2);
    ds.edit();
    ds.field(3).setString(c.before);
    ds.post();
    DbMemo memo;
    memo.bind(&ds, "Texto");
    memo.show();
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(c.cursor < 0 ? memo.document()->characterCount() - 1 : c.cursor);
    if (c.selectTo >= 0) cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    // Each character as a key of its own (keyClicks knows no accented letters).
    for (const QChar ch : QString::fromUtf8(c.text))
      QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    for (const Key& k : c.keys) QTest::keyClick(&memo, k.key, k.modifiers);
    EXPECT_EQ(ds.field(3).asString(), c.after);
    EXPECT_EQ(memo.fieldText(), c.after);
    ds.post();
  }
}

}  // namespace
}  // namespace platform::ui
