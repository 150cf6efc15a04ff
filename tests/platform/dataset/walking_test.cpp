// Current row, walking, insertion before the current row, edit and post.

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "platform/dataset/client_dataset.h"

namespace platform::dataset {
namespace {

// The values of field 0 in the current order, walking from the first row.
std::string walk(ClientDataSet& ds) {
  std::string out;
  for (ds.first(); !ds.eof(); ds.next()) out += (out.empty() ? "" : ",") + ds.field(0).asString();
  return out;
}

// A small script of dataset operations:
//   +x      insert, set x, post        ins / app   insert / append without posting
//   set x   set the field              post, cancel, edit, del
//   first, next, prior, last, idx (sort ascending), noidx
void run(ClientDataSet& ds, const std::string& script) {
  std::istringstream in(script);
  std::string op;
  while (in >> op) {
    if (op[0] == '+') {
      ds.insert();
      ds.field(0).setString(op.substr(1));
      ds.post();
    } else if (op == "ins")
      ds.insert();
    else if (op == "app")
      ds.append();
    else if (op == "set") {
      std::string value;
      in >> value;
      ds.field(0).setString(value);
    } else if (op == "post")
      ds.post();
    else if (op == "cancel")
      ds.cancel();
    else if (op == "edit")
      ds.edit();
    else if (op == "del")
      ds.remove();
    else if (op == "first")
      ds.first();
    else if (op == "next")
      ds.next();
    else if (op == "prior")
      ds.prior();
    else if (op == "last")
      ds.last();
    else if (op == "idx") {
      ds.clearIndexDefs();
      ds.addIndexDef({"i", "Nome", false});
      ds.setIndexName("i");
    } else if (op == "noidx")
      ds.setIndexName("");
    else
      FAIL() << "unknown op " << op;
  }
}

struct InsertCase {
  const char* name;
  const char* script;
  const char* current;  // value of the current row after the script
  const char* order;    // rows walked afterwards
};

void PrintTo(const InsertCase& c, std::ostream* os) {
  *os << c.script;
}

class Inserting : public testing::TestWithParam<InsertCase> {};

TEST_P(Inserting, PutsTheRowWhereThePlatformDoes) {
  ClientDataSet ds("cds");
  ds.addField({"Nome", FieldKind::String, 10});
  ds.createDataSet();
  run(ds, GetParam().script);
  EXPECT_EQ(ds.field(0).asString(), GetParam().current);
  EXPECT_EQ(walk(ds), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Inserting,
    testing::Values(InsertCase{"IntoEmpty", "+a", "a", "a"},
                    InsertCase{"EachBeforeThePreviousOne", "+a +b +c", "c", "c,b,a"},
                    InsertCase{"BeforeTheFirst", "+a +b first +c", "c", "c,b,a"},
                    InsertCase{"BeforeTheLastAfterWalkingPastIt", "+a +b +c first next next next +d", "d",
                               "c,b,d,a"},
                    InsertCase{"BeforeTheLastAfterLast", "+a +b last +c", "c", "b,c,a"},
                    InsertCase{"AppendGoesToTheEnd", "+a +b first app set c post", "c", "b,a,c"},
                    InsertCase{"WithAnIndexTakesItsPlaceInTheIndex", "+m +c idx first +k", "k", "c,k,m"},
                    InsertCase{"IndexOffShowsWhereItWasInserted", "+m +c idx first +k noidx", "k", "k,c,m"},
                    InsertCase{"UntouchedNewRowIsDroppedWhenMoving", "+a ins first", "a", "a"},
                    InsertCase{"MovingPostsTheNewRow", "+a ins set b first", "b", "b,a"},
                    InsertCase{"MovingPostsTheEdit", "+a +b first edit set z next", "a", "z,a"},
                    InsertCase{"CancelDropsTheEdit", "+a edit set z cancel", "a", "a"},
                    InsertCase{"EditOnEmptyStartsANewRow", "edit set x post", "x", "x"},
                    InsertCase{"DeleteMakesTheNextRowCurrent", "+a +b +c first next del", "a", "c,a"},
                    InsertCase{"DeleteOfTheLastMakesTheNewLastCurrent", "+a +b last del", "b", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Walking, PastTheLastRowKeepsTheLastRowCurrent) {
  ClientDataSet ds("cds");
  Field& f = ds.addField({"N", FieldKind::Integer});
  ds.createDataSet();
  EXPECT_TRUE(ds.eof());
  EXPECT_TRUE(ds.bof());
  EXPECT_EQ(ds.recNo(), 0);
  for (int i : {3, 2, 1}) {
    ds.insert();
    f.setInteger(i);
    ds.post();
  }
  ds.first();
  EXPECT_TRUE(ds.bof());
  EXPECT_FALSE(ds.eof());
  std::vector<std::int64_t> seen;
  for (; !ds.eof(); ds.next()) seen.push_back(f.asInteger());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(f.asInteger(), 3);
  EXPECT_EQ(ds.recNo(), 3);
  ds.prior();
  EXPECT_FALSE(ds.eof());
  EXPECT_EQ(f.asInteger(), 2);
  ds.first();
  ds.prior();
  EXPECT_TRUE(ds.bof());
  EXPECT_EQ(f.asInteger(), 1);
  ds.setRecNo(2);
  EXPECT_EQ(f.asInteger(), 2);
  EXPECT_EQ(ds.recordCount(), 3);
}

TEST(Walking, CloseDropsRowsAndEmptyKeepsTheDatasetOpen) {
  ClientDataSet ds("cds");
  ds.addField({"Nome", FieldKind::String, 10});
  ds.createDataSet();
  run(ds, "+a +b edit set c");
  ds.emptyDataSet();
  EXPECT_TRUE(ds.active());
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_EQ(ds.state(), ClientDataSet::State::Browse);
  run(ds, "+x ins set y");
  ds.close();
  EXPECT_FALSE(ds.active());
  EXPECT_TRUE(ds.field(0).isNull());
  ds.createDataSet();
  EXPECT_TRUE(ds.isEmpty());
}

TEST(BoundViews, SuspendedViewsHearNothingUntilTheLastResume) {
  ClientDataSet ds("cds");
  ds.addField({"Nome", FieldKind::String, 10});
  ds.createDataSet();
  using Kind = ClientDataSet::Notice::Kind;
  std::vector<Kind> heard;
  const int id = ds.addListener([&](const ClientDataSet::Notice& n) { heard.push_back(n.kind); });
  run(ds, "+a");
  EXPECT_FALSE(heard.empty());
  heard.clear();
  ds.disableControls();
  ds.disableControls();
  run(ds, "+b +c first next");
  ds.enableControls();
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(ds.controlsDisabled());
  ds.enableControls();
  EXPECT_EQ(heard, std::vector<Kind>{Kind::Reset});
  EXPECT_EQ(ds.field(0).asString(), "b");  // suspending does not move the current row
  ds.removeListener(id);
  heard.clear();
  run(ds, "+d");
  EXPECT_TRUE(heard.empty());
}

TEST(Walking, ManyRowsInsertedAtOnePlaceKeepTheirOrder) {
  // Thousands of rows go in at the same few places, which wears out the room between neighbours
  // again and again; with an index whose keys all tie, the order of the rows decides the view too.
  for (const bool tiedIndex : {false, true}) {
    ClientDataSet ds("cds");
    Field& n = ds.addField({"N", FieldKind::Integer});
    Field& tie = ds.addField({"T", FieldKind::Integer});
    ds.createDataSet();
    if (tiedIndex) {
      ds.addIndexDef({"ix", "T", false});
      ds.setIndexName("ix");
    }
    std::deque<int> expected;
    for (int i = 0; i < 3000; ++i) {
      if (i % 7 == 3) {
        ds.append();
        expected.push_back(i);
      } else if (i % 7 == 5) {
        ds.first();
        ds.insert();
        expected.push_front(i);
      } else {
        // Before the current row, which is the row posted last.
        const int at = ds.recNo() - 1;
        ds.insert();
        expected.insert(expected.begin() + std::max(at, 0), i);
      }
      n.setInteger(i);
      tie.setInteger(7);
      ds.post();
    }
    std::vector<int> walked;
    for (ds.first(); !ds.eof(); ds.next()) walked.push_back(static_cast<int>(n.asInteger()));
    EXPECT_EQ(walked, std::vector<int>(expected.begin(), expected.end())) << (tiedIndex ? "tied index" : "");
  }
}

TEST(ReadingByRow, NeitherMovesTheCursorNorPostsAndShowsThePendingRow) {
  ClientDataSet ds("cds");
  ds.addField({"Nome", FieldKind::String, 10});
  Field& valor = ds.addField({"Valor", FieldKind::Currency});
  ds.createDataSet();
  run(ds, "+a +b +c first next");  // c b a, at b
  ds.edit();
  valor.setString("1,5");
  EXPECT_EQ(ds.rowCount(), 3);
  EXPECT_EQ(ds.currentViewRow(), 1);
  EXPECT_EQ(ds.textAt(1, 1), "1,50");  // the pending edit shows in its row
  EXPECT_EQ(ds.textAt(0, 0), "c");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ds.valueAt(2, 1)));
  EXPECT_EQ(ds.state(), ClientDataSet::State::Edit);
  EXPECT_EQ(ds.currentViewRow(), 1);
  for (auto [row, field] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, 2}})
    EXPECT_THROW((void)ds.valueAt(row, field), DataSetError) << row << "," << field;

  ds.cancel();
  ds.append();  // the new row shows last, the others keep their places
  EXPECT_EQ(ds.rowCount(), 4);
  EXPECT_EQ(ds.currentViewRow(), 3);
  EXPECT_EQ(ds.textAt(3, 0), "");
  EXPECT_EQ(ds.recordCount(), 3);
  ds.moveToViewRow(0);  // the untouched new row is dropped on the way
  EXPECT_EQ(ds.rowCount(), 3);
  EXPECT_EQ(ds.field(0).asString(), "c");

  ds.close();
  EXPECT_EQ(ds.rowCount(), 0);
  EXPECT_EQ(ds.currentViewRow(), -1);
}

// Notices as short text: +first inserted, -first removed, ~first changed, R reset, C current
// moved, S state changed.
std::string noticesOf(ClientDataSet& ds, const std::string& script) {
  std::string heard;
  const int id = ds.addListener([&](const ClientDataSet::Notice& n) {
    using Kind = ClientDataSet::Notice::Kind;
    std::string text;
    switch (n.kind) {
      case Kind::RowsInserted:
        text = "+" + std::to_string(n.first);
        break;
      case Kind::RowsRemoved:
        text = "-" + std::to_string(n.first);
        break;
      case Kind::RowsChanged:
        text = "~" + std::to_string(n.first);
        break;
      case Kind::Reset:
        text = "R";
        break;
      case Kind::CurrentChanged:
        text = "C";
        break;
      case Kind::StateChanged:
        text = "S";
        break;
    }
    if (n.kind == Kind::RowsInserted || n.kind == Kind::RowsRemoved || n.kind == Kind::RowsChanged) {
      EXPECT_EQ(n.first, n.last) << "single rows here";
    }
    heard += (heard.empty() ? "" : " ") + text;
  });
  run(ds, script);
  ds.removeListener(id);
  return heard;
}

struct NoticeCase {
  const char* script;  // on c b a, at b
  const char* heard;
};

TEST(BoundViews, NoticesCarryTheRowsThatChanged) {
  const NoticeCase cases[] = {
      {"next", "C"},
      {"ins", "+1 S C"},
      {"ins cancel", "+1 S C -1 S C"},
      {"ins set x post", "+1 S C ~1 ~1 S C"},
      {"app set x next", "+3 S C ~3 ~3 S C C"},
      {"edit set z post", "S ~1 ~1 S C"},
      {"edit set z cancel", "S ~1 ~1 S"},
      {"del", "-1 C"},
      {"idx", "R"},                                     // a b c, at b
      {"idx edit set z post", "R S ~1 -1 +2 S C"},      // b moves to the end
      {"idx ins set 0 post", "R +1 S C ~1 -1 +0 S C"},  // the new row takes its place in the index
  };
  for (const auto& c : cases) {
    ClientDataSet ds("cds");
    ds.addField({"Nome", FieldKind::String, 10});
    ds.createDataSet();
    run(ds, "+a +b +c first next");
    EXPECT_EQ(noticesOf(ds, c.script), c.heard) << c.script;
  }
}

}  // namespace
}  // namespace platform::dataset
