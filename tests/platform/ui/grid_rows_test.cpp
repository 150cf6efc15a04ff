// Rows made, deleted and cancelled from the grid's keys, and a grid that stays in step with its
// dataset through every change (the grid's current row, the highlighted cell, the indicator and the
// bound memo all name the dataset's current row). Real widgets on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <functional>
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

// A window with a grid over Nome (string), Code (integer) and Dia (date), and the memo of the current
// row's Texto.
// Rows in the order of the rows: C, A, B; the index "byNome" shows them A, B, C.
class GridRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.addField({"Code", FieldKind::Integer});
    ds.addField({"Nome", FieldKind::String, 30});
    ds.addField({"Texto", FieldKind::Memo});
    ds.addField({"Dia", FieldKind::Date});
    ds.addIndexDef({"byNome", "Nome", false});
    ds.createDataSet();
    auto* layout = new QHBoxLayout(&window);
    grid = new DbGrid({column("Nome"), column("Code"), column("Dia")});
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

  // A step of a person at the grid: a key ("Ins", "Down", "Up", "Esc", "Enter", "^Del", "Tab",
  // "BackTab"), a click on
  // a row ("click2") in the current column, or a text typed.
  void step(const std::string& what) {
    static const std::vector<std::pair<std::string, std::pair<Qt::Key, Qt::KeyboardModifiers>>> keys = {
        {"Ins", {Qt::Key_Insert, Qt::NoModifier}},   {"Down", {Qt::Key_Down, Qt::NoModifier}},
        {"Up", {Qt::Key_Up, Qt::NoModifier}},        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
        {"Enter", {Qt::Key_Return, Qt::NoModifier}}, {"^Del", {Qt::Key_Delete, Qt::ControlModifier}},
        {"Tab", {Qt::Key_Tab, Qt::NoModifier}},      {"BackTab", {Qt::Key_Backtab, Qt::ShiftModifier}}};
    for (const auto& [name, key] : keys) {
      if (what == name) {
        QTest::keyClick(keyTarget(), key.first, key.second);
        settle();
        return;
      }
    }
    if (what.rfind("click", 0) == 0) {
      const int row = std::stoi(what.substr(5));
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

enum class Start { Empty, Filled, Indexed };  // Filled: C, A, B; Indexed: A, B, C

// Steps are separated by blanks (see step()); the box answers are Y and N in turn; the rows are the
// Nome of each row the grid shows, separated by commas (a new row shows an empty one).
struct KeyCase {
  const char* name;
  Start start;
  int startRow;
  int startColumn;  // kNome, kCode or kDia
  const char* steps;
  const char* answers;
  // After the steps:
  const char* rows;
  int current;
  State state;
  int boxes;
  const char* editorText = nullptr;  // the cell editor still open with this text
};

constexpr auto E = Start::Empty;
constexpr auto F = Start::Filled;
constexpr auto I = Start::Indexed;
constexpr int kNome = 0;
constexpr int kCode = 1;
constexpr int kDia = 2;

const std::vector<KeyCase> kKeyCases = {
    // Insert: a new row before the current one, in the order shown, indicator on it.
    {"insert", F, 1, kNome, "Ins", "", "C,,A,B", 1, State::Insert, 0},
    {"insert indexed", I, 1, kNome, "Ins", "", "A,,B,C", 1, State::Insert, 0},
    {"insert into empty", E, -1, kNome, "Ins", "", "", 0, State::Insert, 0},
    {"insert twice keeps one new row", F, 1, kNome, "Ins Ins", "", "C,,A,B", 1, State::Insert, 0},
    {"insert, type, up: posted where it was", F, 1, kNome, "Ins Z Up", "", "C,Z,A,B", 0, State::Browse, 0},
    {"insert, type, up: posted in the index's place", I, 1, kNome, "Ins Z Up", "", "A,B,C,Z", 0,
     State::Browse, 0},
    // Down on the last row appends, not again on an untouched new row; Up drops that row.
    {"down on the last row", F, 2, kNome, "Down", "", "C,A,B,", 3, State::Insert, 0},
    {"down on the last row indexed", I, 2, kNome, "Down", "", "A,B,C,", 3, State::Insert, 0},
    {"down twice appends once", F, 2, kNome, "Down Down", "", "C,A,B,", 3, State::Insert, 0},
    {"down on a typed new row posts it and appends", I, 2, kNome, "Down 0 Down", "", "0,A,B,C,", 4,
     State::Insert, 0},
    {"down elsewhere only moves", F, 0, kNome, "Down", "", "C,A,B", 1, State::Browse, 0},
    {"down on an empty grid starts a row", E, -1, kNome, "Down", "", "", 0, State::Insert, 0},
    {"up on an untouched appended row drops it", F, 2, kNome, "Down Up", "", "C,A,B", 2, State::Browse, 0},
    // Ctrl+Delete asks, then deletes the current row; the next row becomes current.
    {"delete", F, 1, kNome, "^Del", "Y", "C,B", 1, State::Browse, 1},
    {"delete indexed", I, 1, kNome, "^Del", "Y", "A,C", 1, State::Browse, 1},
    {"delete the last row", F, 2, kNome, "^Del", "Y", "C,A", 1, State::Browse, 1},
    {"delete answered no", I, 1, kNome, "^Del", "N", "A,B,C", 1, State::Browse, 1},
    {"delete a new row", F, 1, kNome, "Ins ^Del", "Y", "C,A,B", 1, State::Browse, 1},
    {"delete on an empty grid", E, -1, kNome, "^Del", "", "-", -1, State::Browse, 0},
    {"delete while typing", F, 1, kNome, "X ^Del", "Y", "C,B", 1, State::Browse, 1},
    // Esc cancels the pending row; a second Esc does nothing.
    {"esc on a new row", F, 1, kNome, "Ins Esc", "", "C,A,B", 1, State::Browse, 0},
    {"esc on a new row indexed, twice", I, 1, kNome, "Ins Esc Esc", "", "A,B,C", 1, State::Browse, 0},
    {"esc on an edited row", I, 0, kNome, "X Enter Esc", "", "A,B,C", 0, State::Browse, 0},
    {"esc while typing drops the text", F, 1, kNome, "X Esc", "", "C,A,B", 1, State::Edit, 0},
    {"esc while typing, twice", F, 1, kNome, "X Esc Esc", "", "C,A,B", 1, State::Browse, 0},
    {"esc on an empty grid", E, -1, kNome, "Esc Esc", "", "-", -1, State::Browse, 0},
    {"esc on a new row of an empty grid", E, -1, kNome, "Ins Esc", "", "-", -1, State::Browse, 0},
    // Typing puts the row in edit, or starts one in an empty grid; leaving a row posts it.
    {"typing puts the row in edit", I, 2, kNome, "X", "", "A,B,C", 2, State::Edit, 0, "X"},
    {"typing into an empty grid", E, -1, kNome, "N Enter", "", "N", 0, State::Insert, 0},
    {"typing into an empty grid starts in its first column", E, -1, kCode, "N Enter", "", "N", 0,
     State::Insert, 0},
    {"typing into an empty grid, then down", E, -1, kNome, "N Down", "", "N,", 1, State::Insert, 0},
    {"typing, then down posts", F, 1, kNome, "X Down", "", "C,X,B", 2, State::Browse, 0},
    {"typing, then a click posts", F, 1, kNome, "X click0", "", "C,X,B", 0, State::Browse, 0},
    {"typing moves the row in the index", I, 0, kNome, "Z Down", "", "B,C,Z", 0, State::Browse, 0},
    {"typing moves the row, then a click", I, 0, kNome, "Z click2", "", "B,C,Z", 1, State::Browse, 0},
    // An integer column takes a sign and digits only, key by key.
    {"letters are not typed into an integer", I, 1, kCode, "x5y", "", "A,B,C", 1, State::Edit, 0, "5"},
    {"a sign and digits", I, 1, kCode, "-12 Down", "", "A,B,C", 2, State::Browse, 0},
    // A text the date field cannot take: the error box, the row stays in edit with the text in the cell.
    {"a refused text in a new row", F, 1, kDia, "Ins abc Down", "", "C,,A,B", 1, State::Insert, 1, "abc"},
    {"a refused text, then a click", I, 1, kDia, "abc click2", "", "A,B,C", 1, State::Edit, 1, "abc"},
    {"a refused text, then esc twice", F, 1, kDia, "Ins abc Down Esc Esc", "", "C,A,B", 1, State::Browse, 1},
    // Tab goes on to the next cell, never round from the last cell to the first.
    {"tab to the next row", F, 0, kDia, "Tab", "", "C,A,B", 1, State::Browse, 0},
    {"tab past the last cell stays", F, 2, kNome, "X Tab Tab Tab", "", "C,A,X", 2, State::Edit, 0, ""},
    {"tab past the last cell of a row left alone", F, 2, kDia, "Tab", "", "C,A,B", 2, State::Browse, 0},
    {"backtab before the first cell stays", F, 0, kNome, "X BackTab", "", "X,A,B", 0, State::Edit, 0, "X"},
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

TEST_F(GridRows, KeysMakeDeleteAndCancelRows) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    ds.emptyDataSet();
    ds.setIndexName(c.start == Start::Indexed ? "byNome" : "");
    fill();
    ds.setRecNo(std::max(0, c.startRow) + 1);
    // The grid keeps its column when the dataset is emptied.
    grid->setCurrentIndex(grid->model().index(ds.currentViewRow(), c.startColumn));
    if (c.start == Start::Empty) ds.emptyDataSet();
    grid->setFocus();
    boxes.clear();
    for (const char* a = c.answers; *a != 0; ++a) boxes.queueAnswer(*a == 'Y' ? Answer::Yes : Answer::No);

    for (const std::string& s : split(c.steps, ' ')) step(s);

    // "-": no row; "": one new row.
    const std::vector<std::string> rows =
        std::string(c.rows) == "-" ? std::vector<std::string>{} : split(c.rows, ',');
    EXPECT_EQ(nomes(), rows);
    EXPECT_EQ(ds.rowCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(ds.currentViewRow(), c.current);
    EXPECT_EQ(ds.state(), c.state);
    EXPECT_EQ(static_cast<int>(boxes.boxes().size()), c.boxes);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (c.editorText != nullptr) {
      ASSERT_NE(editor, nullptr) << "the cell editor stays open";
      EXPECT_EQ(editor->text().toStdString(), c.editorText);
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
  EXPECT_EQ(boxes.boxes()[0].caption, "Confirma\xE7\xE3o");
  EXPECT_EQ(boxes.boxes()[0].text, "Excluir a linha selecionada?");
  EXPECT_EQ(boxes.boxes()[0].buttons, Buttons::YesNo);
  EXPECT_EQ(boxes.boxes()[0].defaultAnswer, Answer::No);
  EXPECT_EQ(boxes.boxes()[0].owner, &window);

  grid->setCurrentIndex(grid->model().index(1, 2));
  step("abc");
  step("Down");
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "'abc' is not a valid date");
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
  step("click2");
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
