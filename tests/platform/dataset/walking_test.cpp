// Current row, walking, insertion before the current row, edit and post.

#include <gtest/gtest.h>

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
  std::vector<ClientDataSet::Change> heard;
  const int id = ds.addListener([&](ClientDataSet::Change c) { heard.push_back(c); });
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
  EXPECT_EQ(heard, std::vector<ClientDataSet::Change>{ClientDataSet::Change::DataChanged});
  EXPECT_EQ(ds.field(0).asString(), "b");  // suspending does not move the current row
  ds.removeListener(id);
  heard.clear();
  run(ds, "+d");
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace platform::dataset
