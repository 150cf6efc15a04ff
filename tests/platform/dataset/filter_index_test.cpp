// The filter "CodCalc = n" and index definitions chosen as the current index.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/dataset/client_dataset.h"

namespace platform::dataset {
namespace {

// Expressions as the rule datasets hold them: (CodCalc, Nome), inserted in this order at the end.
class Expressions : public testing::Test {
 protected:
  void SetUp() override {
    codCalc = &ds.addField({"CodCalc", FieldKind::Integer});
    nome = &ds.addField({"Nome", FieldKind::String, 20});
    ds.addField({"Formula", FieldKind::Memo});
    ds.createDataSet();
    // Storage order is b a c n m d. Row n has an empty code, so its CodCalc is null.
    const std::pair<const char*, const char*> rows[] = {{"2", "b"}, {"1", "a"},  {"2", "c"},
                                                        {"", "n"},  {"-3", "m"}, {"1", "d"}};
    for (auto [code, name] : rows) {
      ds.append();
      codCalc->setString(code);
      nome->setString(name);
      ds.post();
    }
  }

  std::string names() {
    std::string out;
    // Moves the cursor through the visible rows in the current order, appending each Nome.
    for (ds.first(); !ds.eof(); ds.next()) out += nome->asString();
    return out;
  }

  ClientDataSet ds{"cdsSimuFormItens"};
  Field* codCalc = nullptr;
  Field* nome = nullptr;
};

TEST_F(Expressions, FilterShowsTheRowsOfOneCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"CodCalc = 2", "bc"}, {"CodCalc = 1", "ad"},     {"codcalc=-3", "m"}, {"CodCalc = 0", ""},
      {"CodCalc = 7", ""},   {"  CodCalc =  1 ", "ad"}, {"", "bacnmd"}};
  for (auto [filter, expected] : cases) {
    ds.setFiltered(false);
    ds.setFilter(filter);
    ds.setFiltered(true);
    EXPECT_EQ(names(), expected) << filter;
    // recordCount counts only the rows the filter leaves visible.
    EXPECT_EQ(ds.recordCount(), static_cast<int>(std::string(expected).size())) << filter;
  }
  ds.setFiltered(false);
  EXPECT_EQ(names(), "bacnmd");
  // filter() is empty because the last case set "", not because filtering was turned off.
  EXPECT_EQ(ds.filter(), "");
}

TEST_F(Expressions, FilterThatCannotBeReadIsRefused) {
  // Only "CodCalc = <integer>" is accepted: other operators, unknown fields, the String field,
  // non-numbers and a missing number are all refused by setFilter itself.
  for (const char* bad : {"CodCalc > 2", "Nada = 1", "Nome = 1", "CodCalc = x", "CodCalc ="})
    EXPECT_THROW(ds.setFilter(bad), DataSetError) << bad;
}

TEST_F(Expressions, SettingTheFilterGoesToTheFirstVisibleRow) {
  ds.last();
  ds.setFilter("CodCalc = 1");
  // Turning the filter on from row d moves the cursor to a, the first visible row.
  ds.setFiltered(true);
  EXPECT_FALSE(ds.eof());
  EXPECT_EQ(nome->asString(), "a");
}

TEST_F(Expressions, RowsInsertedWhileFilteredStayHiddenAndKeepTheirPlace) {
  ds.setFilter("CodCalc = 2");
  ds.setFiltered(true);
  ds.last();  // c
  // Inserting at c places the new row before c in storage, as the final unfiltered order shows.
  ds.insert();
  codCalc->setInteger(1);
  nome->setString("x");
  ds.post();
  // x has code 1, so the filter hides it after the post and the cursor moves on to c.
  EXPECT_EQ(nome->asString(), "c");  // the hidden row gives way to the next visible one
  ds.insert();
  codCalc->setInteger(2);
  nome->setString("y");
  ds.post();
  // y has code 2, so it stays visible and current, between b and c.
  EXPECT_EQ(nome->asString(), "y");
  EXPECT_EQ(names(), "byc");
  ds.setFiltered(false);
  EXPECT_EQ(names(), "baxycnmd");
}

TEST_F(Expressions, MovingToTheEditedRowThatItsPostHidesLeavesTheCursorWhereThePostPutIt) {
  ds.setFilter("CodCalc = 2");
  ds.setFiltered(true);  // b c, at b
  ds.edit();
  codCalc->setInteger(1);
  // Moving while b is being edited posts the change first. b now has code 1 and is hidden, so only
  // c is left, at view row 0.
  ds.moveToViewRow(0);
  EXPECT_EQ(nome->asString(), "c");
  EXPECT_EQ(ds.currentViewRow(), 0);
  EXPECT_EQ(ds.rowCount(), 1);
}

struct IndexCase {
  const char* fields;
  bool descending;
  const char* order;
};

TEST_F(Expressions, IndexSortsAndTiesKeepTheOrderOfTheRows) {
  const IndexCase cases[] = {
      {"CodCalc", false, "nmadbc"},  // null first; equal codes as the rows lie
      {"CodCalc", true, "bcadmn"},  {"Nome", false, "abcdmn"},
      {"Nome", true, "nmdcba"},     {"CodCalc;Nome", false, "nmadbc"},
  };
  for (const auto& c : cases) {
    ds.clearIndexDefs();
    ds.addIndexDef({"ix", c.fields, c.descending});
    ds.setIndexName("ix");
    EXPECT_EQ(names(), c.order) << c.fields << (c.descending ? " desc" : "");
  }
  // An empty index name returns the rows to storage order.
  ds.setIndexName("");
  EXPECT_EQ(names(), "bacnmd");
}

TEST_F(Expressions, TogglingTheIndexAsATitleClickDoes) {
  // Each click clears the definitions, adds one and makes it current.
  auto click = [&](const char* field, bool descending, const char* name) {
    ds.clearIndexDefs();
    ds.addIndexDef({name, field, descending});
    ds.setIndexName(name);
  };
  click("Nome", false, "63870000000001");
  EXPECT_EQ(names(), "abcdmn");
  click("Nome", true, "63870000000002");
  EXPECT_EQ(names(), "nmdcba");
  // The new definition takes effect even though its name equals the current index name.
  click("Nome", false, "63870000000002");  // same name within one millisecond
  EXPECT_EQ(names(), "abcdmn");
  ASSERT_EQ(ds.indexDefs().size(), 1u);
  EXPECT_EQ(ds.indexDefs()[0].fields, "Nome");
  EXPECT_FALSE(ds.indexDefs()[0].descending);
  // Clearing the definitions alone keeps the current order.
  ds.clearIndexDefs();
  EXPECT_EQ(names(), "abcdmn");
}

TEST_F(Expressions, ChoosingAnIndexKeepsTheCurrentRow) {
  // Storage order is b a c ..., so next lands on a.
  ds.first();
  ds.next();  // a
  ds.addIndexDef({"ix", "Nome", true});
  ds.setIndexName("ix");
  EXPECT_EQ(nome->asString(), "a");
  // In descending Nome order (n m d c b a) a is the sixth row, and recNo counts from 1 in index
  // order.
  EXPECT_EQ(ds.recNo(), 6);
}

TEST_F(Expressions, IndexOnAMemoOrAnUnknownNameFails) {
  ds.addIndexDef({"memo", "Formula", false});
  EXPECT_THROW(ds.setIndexName("memo"), DataSetError);
  EXPECT_THROW(ds.setIndexName("none"), DataSetError);
  // A failed choice leaves no index current and the storage order unchanged.
  EXPECT_EQ(ds.indexName(), "");
  EXPECT_EQ(names(), "bacnmd");
}

TEST(NumberIndex, ValuesThatAreNotNumbersGoLastAndRowsStayFindable) {
  ClientDataSet ds("cds");
  Field& f = ds.addField({"F", FieldKind::Float});
  Field& n = ds.addField({"N", FieldKind::Integer});
  ds.createDataSet();
  const double values[] = {2.5, std::nan(""), -1.0, 0.0, std::nan(""), -0.0};
  for (int i = 0; i < 6; ++i) {
    ds.append();
    f.setFloat(values[i]);
    n.setInteger(i);
    ds.post();
  }
  ds.addIndexDef({"ix", "F", false});
  ds.setIndexName("ix");
  std::string order;
  for (ds.first(); !ds.eof(); ds.next()) order += std::to_string(n.asInteger());
  // Ascending: -1 (row 2), 0 (row 3), -0 (row 5), 2.5 (row 0), then the NaNs (rows 1 and 4).
  // Values that tie, including the two NaNs, keep storage order.
  EXPECT_EQ(order, "235014");  // 0 and -0 tie and keep the order of the rows
  // Editing only N leaves each row at the same view position, so rows keyed by NaN, which equals
  // nothing, are still found in the index after a post.
  for (int row = 0; row < ds.rowCount(); ++row) {
    ds.moveToViewRow(row);
    ds.edit();
    n.setInteger(n.asInteger() + 10);
    ds.post();
    EXPECT_EQ(ds.currentViewRow(), row);
  }
}

TEST(TextIndex, WordOrderOfWindows1252Text) {
  ClientDataSet ds("cds");
  Field& f = ds.addField({"T", FieldKind::String, 20});
  ds.createDataSet();
  for (const char* text :
       {"azul", "A\xE7\xE3o", "abc", "Zebra", "a\xE7\xE3o", "10", "9", "-x", "\xC9ter", "eta"}) {
    ds.append();
    f.setString(text);
    ds.post();
  }
  ds.addIndexDef({"ix", "T", false});
  ds.setIndexName("ix");
  std::vector<std::string> order;
  for (ds.first(); !ds.eof(); ds.next()) order.push_back(f.asString());
  // Text is compared as text, so "10" comes before "9". Letters compare without regard to case,
  // with lowercase before uppercase when the words are otherwise equal, so "Zebra" comes after
  // "eta". Bytes above 127 sort among the letters, not after "Z".
  EXPECT_EQ(order, (std::vector<std::string>{"-x", "10", "9", "abc", "a\xE7\xE3o", "A\xE7\xE3o", "azul",
                                             "eta", "\xC9ter", "Zebra"}));
}

}  // namespace
}  // namespace platform::dataset
