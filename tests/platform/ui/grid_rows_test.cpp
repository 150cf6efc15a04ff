// Rows made, deleted and cancelled from the grid's keys, and a grid that stays in step with its
// dataset through every change (the grid's current row, the highlighted cell, the indicator and the
// bound memo all name the dataset's current row). Real widgets on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/client_dataset.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_codec.h"

namespace platform::ui {
namespace {

using dataset::ClientDataSet;
using dataset::FieldKind;
using State = ClientDataSet::State;

GridColumn column(const std::string& field) {
  GridColumn c;
  c.fieldName = field;
  return c;
}

// A window with a grid over Nome (string) and Code (integer), and the memo of the current row's Texto.
// Rows in the order of the rows: C, A, B; the index "byNome" shows them A, B, C.
class GridRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.addField({"Code", FieldKind::Integer});
    ds.addField({"Nome", FieldKind::String, 30});
    ds.addField({"Texto", FieldKind::Memo});
    ds.addIndexDef({"byNome", "Nome", false});
    ds.createDataSet();
    auto* layout = new QHBoxLayout(&window);
    grid = new DbGrid({column("Nome"), column("Code")});
    memo = new DbMemo;
    layout->addWidget(grid);
    layout->addWidget(memo);
    grid->setDataSet(&ds);
    memo->bind(&ds, "Texto");
    window.resize(700, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  void fill() {
    for (const char* nome : {"C", "A", "B"}) {
      ds.append();
      ds.field(0).setInteger(nome[0] - 'A' + 1);
      ds.field(1).setString(nome);
      ds.field(2).setString(std::string("texto ") + nome + "\r\nlinha 2");
      ds.post();
    }
  }

  // The Nome of every row the grid shows, in its order (a new row shows an empty one).
  std::vector<std::string> nomes() {
    std::vector<std::string> out;
    for (int r = 0; r < grid->model().rowCount(); ++r)
      out.push_back(toWindows1252(grid->model().index(r, 0).data().toString()));
    return out;
  }

  QWidget* keyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == grid || grid->isAncestorOf(focus)) ? focus : grid;
  }

  // A step of a person at the grid: a key ("Ins", "Down", "Up", "Esc", "Enter", "^Del"), a click on
  // a row ("click N") in the current column, or a text typed.
  void step(const std::string& what) {
    static const std::vector<std::pair<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>>> keys = {
        {"Ins", {Qt::Key_Insert, Qt::NoModifier}},   {"Down", {Qt::Key_Down, Qt::NoModifier}},
        {"Up", {Qt::Key_Up, Qt::NoModifier}},        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
        {"Enter", {Qt::Key_Return, Qt::NoModifier}}, {"^Del", {Qt::Key_Delete, Qt::ControlModifier}}};
    for (const auto& [name, key] : keys) {
      if (what == name) {
        QTest::keyClick(keyTarget(), key.first, key.second);
        settle();
        return;
      }
    }
    if (what.rfind("click ", 0) == 0) {
      const int row = std::stoi(what.substr(6));
      const QRect cell =
          grid->visualRect(grid->model().index(row, std::max(0, grid->currentIndex().column())));
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
      settle();
      return;
    }
    // Each key goes where the focus is: the first one opens the cell's editor.
    for (const QChar ch : QString::fromUtf8(what)) {
      QTest::keyClicks(keyTarget(), QString(ch));
      settle();
    }
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // The grid's current row, its highlighted cell, its indicator and the memo all name the dataset's
  // current row.
  void expectInStep() {
    const int row = ds.currentViewRow();
    EXPECT_EQ(grid->currentIndex().row(), row) << "current row of the grid";
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    if (row < 0) {
      EXPECT_TRUE(selected.isEmpty());
    } else {
      ASSERT_EQ(selected.size(), 1) << "one highlighted cell";
      EXPECT_EQ(selected.front(), grid->currentIndex()) << "the highlighted cell is the current one";
    }
    for (int r = 0; r < grid->model().rowCount(); ++r)
      EXPECT_EQ(grid->model().headerData(r, Qt::Vertical, Qt::DisplayRole).toString().isEmpty(), r != row)
          << "indicator at row " << r;
    EXPECT_EQ(memo->fieldText(), ds.active() ? ds.field(2).asString() : std::string()) << "memo";
  }

  ClientDataSet ds{"cdsTest"};
  QWidget window;
  DbGrid* grid = nullptr;
  DbMemo* memo = nullptr;
  MessageRecorder boxes;
};

struct KeyCase {
  const char* name;
  bool filled;
  bool indexed;
  int startRow;
  const char* startColumn;  // "Code" or "Nome"
  std::vector<std::string> steps;
  std::vector<Answer> answers;
  // After the steps:
  std::vector<std::string> rows;  // Nome of each row as the grid shows them
  int current;
  State state;
  int boxes;
  std::optional<std::string> editorText = std::nullopt;  // the cell editor still open with this text
};

const std::vector<KeyCase> kKeyCases = {
    // Insert: a new row before the current one, in the order shown, indicator on it.
    {"insert", true, false, 1, "Nome", {"Ins"}, {}, {"C", "", "A", "B"}, 1, State::Insert, 0},
    {"insert indexed", true, true, 1, "Nome", {"Ins"}, {}, {"A", "", "B", "C"}, 1, State::Insert, 0},
    {"insert into empty", false, false, -1, "Nome", {"Ins"}, {}, {""}, 0, State::Insert, 0},
    {"insert twice keeps one new row",
     true,
     false,
     1,
     "Nome",
     {"Ins", "Ins"},
     {},
     {"C", "", "A", "B"},
     1,
     State::Insert,
     0},
    {"insert, type, leave upwards: posted where it was",
     true,
     false,
     1,
     "Nome",
     {"Ins", "Z", "Up"},
     {},
     {"C", "Z", "A", "B"},
     0,
     State::Browse,
     0},
    {"insert, type, leave upwards: posted in the index's place",
     true,
     true,
     1,
     "Nome",
     {"Ins", "Z", "Up"},
     {},
     {"A", "B", "C", "Z"},
     0,
     State::Browse,
     0},
    // Down on the last row appends, not again on an untouched new row.
    {"down on the last row", true, false, 2, "Nome", {"Down"}, {}, {"C", "A", "B", ""}, 3, State::Insert, 0},
    {"down on the last row indexed",
     true,
     true,
     2,
     "Nome",
     {"Down"},
     {},
     {"A", "B", "C", ""},
     3,
     State::Insert,
     0},
    {"down twice appends once",
     true,
     false,
     2,
     "Nome",
     {"Down", "Down"},
     {},
     {"C", "A", "B", ""},
     3,
     State::Insert,
     0},
    {"down on a typed new row posts it and appends",
     true,
     true,
     2,
     "Nome",
     {"Down", "0", "Down"},
     {},
     {"0", "A", "B", "C", ""},
     4,
     State::Insert,
     0},
    {"down elsewhere only moves", true, false, 0, "Nome", {"Down"}, {}, {"C", "A", "B"}, 1, State::Browse, 0},
    {"down on an empty grid starts a row", false, true, -1, "Nome", {"Down"}, {}, {""}, 0, State::Insert, 0},
    {"up on an untouched appended row cancels it",
     true,
     false,
     2,
     "Nome",
     {"Down", "Up"},
     {},
     {"C", "A", "B"},
     2,
     State::Browse,
     0},
    // Ctrl+Delete asks, then deletes the current row; the next row becomes current.
    {"delete", true, false, 1, "Nome", {"^Del"}, {Answer::Yes}, {"C", "B"}, 1, State::Browse, 1},
    {"delete indexed", true, true, 1, "Nome", {"^Del"}, {Answer::Yes}, {"A", "C"}, 1, State::Browse, 1},
    {"delete the last row", true, false, 2, "Nome", {"^Del"}, {Answer::Yes}, {"C", "A"}, 1, State::Browse, 1},
    {"delete answered no",
     true,
     true,
     1,
     "Nome",
     {"^Del"},
     {Answer::No},
     {"A", "B", "C"},
     1,
     State::Browse,
     1},
    {"delete a new row",
     true,
     false,
     1,
     "Nome",
     {"Ins", "^Del"},
     {Answer::Yes},
     {"C", "A", "B"},
     1,
     State::Browse,
     1},
    {"delete on an empty grid", false, false, -1, "Nome", {"^Del"}, {}, {}, -1, State::Browse, 0},
    {"delete while typing",
     true,
     false,
     1,
     "Nome",
     {"X", "^Del"},
     {Answer::Yes},
     {"C", "B"},
     1,
     State::Browse,
     1},
    // Esc cancels the pending row; a second Esc does nothing.
    {"esc on a new row", true, false, 1, "Nome", {"Ins", "Esc"}, {}, {"C", "A", "B"}, 1, State::Browse, 0},
    {"esc on a new row indexed, twice",
     true,
     true,
     1,
     "Nome",
     {"Ins", "Esc", "Esc"},
     {},
     {"A", "B", "C"},
     1,
     State::Browse,
     0},
    {"esc on an edited row",
     true,
     true,
     0,
     "Nome",
     {"X", "Enter", "Esc"},
     {},
     {"A", "B", "C"},
     0,
     State::Browse,
     0},
    {"esc while typing drops the text",
     true,
     false,
     1,
     "Nome",
     {"X", "Esc"},
     {},
     {"C", "A", "B"},
     1,
     State::Browse,
     0},
    {"esc on an empty grid", false, false, -1, "Nome", {"Esc", "Esc"}, {}, {}, -1, State::Browse, 0},
    {"esc on a new row of an empty grid",
     false,
     false,
     -1,
     "Nome",
     {"Ins", "Esc"},
     {},
     {},
     -1,
     State::Browse,
     0},
    // Typing starts a row in an empty grid; leaving a row posts it.
    {"typing into an empty grid", false, false, -1, "Nome", {"N", "Enter"}, {}, {"N"}, 0, State::Insert, 0},
    {"typing into an empty grid, then down",
     false,
     false,
     -1,
     "Nome",
     {"N", "Down"},
     {},
     {"N", ""},
     1,
     State::Insert,
     0},
    {"typing, then down posts",
     true,
     false,
     1,
     "Nome",
     {"X", "Down"},
     {},
     {"C", "X", "B"},
     2,
     State::Browse,
     0},
    {"typing, then a click posts",
     true,
     false,
     1,
     "Nome",
     {"X", "click 0"},
     {},
     {"C", "X", "B"},
     0,
     State::Browse,
     0},
    {"typing moves the row in the index",
     true,
     true,
     0,
     "Nome",
     {"Z", "Down"},
     {},
     {"B", "C", "Z"},
     0,
     State::Browse,
     0},
    // A text the field cannot take: the error box, the row stays in edit with the text in the cell.
    {"a text in an integer field of a new row",
     true,
     false,
     1,
     "Code",
     {"Ins", "abc", "Down"},
     {},
     {"C", "", "A", "B"},
     1,
     State::Insert,
     1,
     "abc"},
    {"a text in an integer field, then a click",
     true,
     true,
     1,
     "Code",
     {"abc", "click 2"},
     {},
     {"A", "B", "C"},
     1,
     State::Edit,
     1,
     "abc"},
    {"a text in an integer field, then esc twice",
     true,
     false,
     1,
     "Code",
     {"Ins", "abc", "Down", "Esc", "Esc"},
     {},
     {"C", "A", "B"},
     1,
     State::Browse,
     1},
};

TEST_F(GridRows, KeysMakeDeleteAndCancelRows) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    ds.emptyDataSet();
    ds.setIndexName(c.indexed ? "byNome" : "");
    fill();
    ds.setRecNo(std::max(0, c.startRow) + 1);
    // The grid keeps its column when the dataset is emptied.
    grid->setCurrentIndex(
        grid->model().index(ds.currentViewRow(), std::string(c.startColumn) == "Code" ? 1 : 0));
    if (!c.filled) ds.emptyDataSet();
    grid->setFocus();
    boxes.clear();
    for (Answer a : c.answers) boxes.queueAnswer(a);

    for (const std::string& s : c.steps) step(s);

    EXPECT_EQ(nomes(), c.rows);
    EXPECT_EQ(ds.rowCount(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(ds.currentViewRow(), c.current);
    EXPECT_EQ(ds.state(), c.state);
    EXPECT_EQ(static_cast<int>(boxes.boxes().size()), c.boxes);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (c.editorText) {
      ASSERT_NE(editor, nullptr) << "the cell editor stays open";
      EXPECT_EQ(editor->text().toStdString(), *c.editorText);
    }
    expectInStep();
    // Leave nothing open for the next case.
    if (editor != nullptr) QTest::keyClick(editor, Qt::Key_Escape);
    if (ds.state() != State::Browse) ds.cancel();
  }
}

TEST_F(GridRows, TheBoxesAskAndTell) {
  fill();
  ds.setRecNo(2);
  grid->setFocus();
  boxes.queueAnswer(Answer::No);
  step("^Del");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Delete record?");
  EXPECT_EQ(boxes.boxes()[0].buttons, Buttons::YesNo);
  EXPECT_EQ(boxes.boxes()[0].owner, &window);

  grid->setCurrentIndex(grid->model().index(1, 1));
  step("abc");
  step("Down");
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "'abc' is not a valid integer value");
}

// A grid that cannot be edited takes none of the keys.
TEST_F(GridRows, AReadOnlyGridMakesNoRows) {
  fill();
  grid->model().setReadOnly(true);
  ds.setRecNo(3);
  grid->setFocus();
  for (const char* s : {"Ins", "Down", "^Del", "x"}) step(s);
  EXPECT_EQ(nomes(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(ds.state(), State::Browse);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The grid shows what the dataset holds, row for row.
std::vector<std::string> datasetNomes(const ClientDataSet& ds) {
  std::vector<std::string> out;
  for (int r = 0; r < ds.rowCount(); ++r) out.push_back(ds.textAt(r, 1));
  return out;
}

// Changes made elsewhere (a load as the rule sets load, a post from the memo, inserts, deletes, a
// filter, an index) while the grid shows a sort: no box, and the grid in step after each.
TEST_F(GridRows, ASortedGridStaysInStepThroughEveryChange) {
  fill();
  ds.setIndexName("byNome");
  ds.setRecNo(3);
  grid->setFocus();
  // Each row inserted before the current one and posted, as a load of the rules does.
  auto load = [&](std::vector<std::string> nomesInOrder) {
    ds.emptyDataSet();
    for (const std::string& nome : nomesInOrder) {
      ds.insert();
      ds.field(0).setString(std::to_string(nome[0] - 'A' + 1));
      ds.field(1).setString(nome);
      ds.field(2).setString("texto " + nome);
      ds.post();
    }
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"load",
       [&] {
         load({"A", "C", "B", "E", "D"});
       }},
      {"load again",
       [&] {
         load({"A", "C", "B", "E", "D"});
       }},
      {"memo edit posted by moving: the row moves to the end",
       [&] {
         ds.first();
         memo->moveCursor(QTextCursor::End);
         memo->insertPlainText("!");
         ds.edit();
         ds.field(1).setString("Z");
         ds.next();
       }},
      {"post that moves the current row to the start",
       [&] {
         ds.last();
         ds.edit();
         ds.field(1).setString("0");
         ds.post();
       }},
      {"insert and post",
       [&] {
         ds.setRecNo(2);
         ds.insert();
         ds.field(1).setString("M");
         ds.post();
       }},
      {"delete the last row",
       [&] {
         ds.last();
         ds.remove();
       }},
      {"filter",
       [&] {
         ds.setFilter("Code = 2");
         ds.setFiltered(true);
       }},
      {"filter off", [&] { ds.setFiltered(false); }},
      {"another index",
       [&] {
         ds.addIndexDef({"byCode", "Code", true});
         ds.setIndexName("byCode");
       }},
      {"no index", [&] { ds.setIndexName(""); }},
      {"emptied", [&] { ds.emptyDataSet(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    settle();
    for (const MessageBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
    boxes.clear();
    EXPECT_EQ(nomes(), datasetNomes(ds));
    expectInStep();
  }
}

// The memo's edit of a sorted row moves the row when a click on a lower row posts it: the clicked
// row becomes current, and the grid, its highlighted cell, its indicator and the memo show it.
TEST_F(GridRows, AClickAfterAMemoEditThatMovesTheRowLandsOnTheClickedRow) {
  fill();
  ds.setIndexName("byNome");
  ds.first();
  memo->moveCursor(QTextCursor::End);
  memo->insertPlainText(" mudado");
  ds.field(1).setString("Z");
  grid->setCurrentIndex(grid->model().index(0, 0));
  step("click 2");
  EXPECT_EQ(ds.field(1).asString(), "C");
  EXPECT_EQ(nomes(), (std::vector<std::string>{"B", "C", "Z"}));
  expectInStep();
  step("Q");
  step("Enter");
  EXPECT_EQ(ds.field(1).asString(), "Q");
  EXPECT_EQ(ds.field(2).asString(), "texto C\r\nlinha 2");
}

}  // namespace
}  // namespace platform::ui
