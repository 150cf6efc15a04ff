// Filling a dataset from a query on embedded Firebird.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dataset/client_dataset.h"
#include "tests/testlib/test_database.h"

namespace platform::dataset {
namespace {

// One query of two rows covers each column kind the fill maps, including a repeated alias and
// nulls in several columns of the second row.
TEST(FillFromQuery, TakesColumnsAndRowsWithTheirTypes) {
  testlib::TestDatabase db;
  auto conn = db.connect();
  auto query = conn->openQuery(
      "select cast(7 as smallint) as a, cast(12.50 as numeric(15,2)) as n, cast('Cora\xE7\xE3o' as "
      "varchar(8)) as s,"
      " cast(null as integer) as z, cast('2024-02-29 13:05:07' as timestamp) as t, cast('2024-03-01' as "
      "date) as d,"
      " cast(1.5 as double precision) as f, cast('a' || ascii_char(13) || ascii_char(10) || 'b' as blob "
      "sub_type text) as m,"
      " 2 as a"
      " from rdb$database union all"
      " select cast(1 as smallint), -0.05, '', 5, cast('2024-02-29 00:00:00' as timestamp), null, null, "
      "null, 3 from rdb$database");
  ClientDataSet ds("cdsItens");
  ds.fillFromQuery(*query);
  ASSERT_EQ(ds.fieldCount(), 9);
  // A smallint stays Smallint while the bare literal 2 becomes Integer, and the second column
  // named A is renamed A_1.
  const std::pair<const char*, FieldKind> fields[] = {
      {"A", FieldKind::Smallint}, {"N", FieldKind::Fixed},    {"S", FieldKind::String},
      {"Z", FieldKind::Integer},  {"T", FieldKind::DateTime}, {"D", FieldKind::Date},
      {"F", FieldKind::Float},    {"M", FieldKind::Memo},     {"A_1", FieldKind::Integer}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ds.field(i).name(), fields[i].first);
    EXPECT_EQ(ds.field(i).kind(), fields[i].second) << fields[i].first;
  }
  // The size comes from the varchar(8) length, and the lookup with "s" finds the field named S.
  EXPECT_EQ(ds.fieldByName("s").size(), 8);
  EXPECT_EQ(ds.recordCount(), 2);
  // After a fill the first row is current and bof is set.
  EXPECT_TRUE(ds.bof());

  std::vector<std::string> first, second;
  for (int i = 0; i < 9; ++i) first.push_back(ds.field(i).asString());
  ds.next();
  for (int i = 0; i < 9; ++i) second.push_back(ds.field(i).asString());
  // Numbers show with a decimal comma and no trailing zero, dates as day/month/year, a null as
  // empty text, and the text blob keeps its line break.
  EXPECT_EQ(first, (std::vector<std::string>{"7", "12,5", "Cora\xE7\xE3o", "", "29/02/2024 13:05:07",
                                             "01/03/2024", "1,5", "a\r\nb", "2"}));
  // A timestamp at midnight shows as a date alone, and the empty varchar shows as empty text.
  EXPECT_EQ(second, (std::vector<std::string>{"1", "-0,05", "", "5", "29/02/2024", "", "", "", "3"}));
  // The empty string read from the query is held as null.
  EXPECT_TRUE(ds.fieldByName("S").isNull());
  // -0,05 read as currency is -500, that is, in ten-thousandths.
  EXPECT_EQ(ds.fieldByName("N").asCurrency(), -500);

  // A second fill replaces fields and rows.
  auto other = conn->openQuery("select 1 as x from rdb$database where 1 = 0");
  ds.fillFromQuery(*other);
  EXPECT_EQ(ds.fieldCount(), 1);
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_TRUE(ds.eof());
}

// A fill given up between rows (a stop request) leaves the dataset closed, its rows read so far
// dropped.
TEST(FillFromQuery, AFillGivenUpBetweenRowsLeavesTheDatasetClosed) {
  testlib::TestDatabase db;
  auto conn = db.connect();
  auto query = conn->openQuery("select codpro from produtos order by codpro");
  ClientDataSet ds("cdsItens");
  int rows = 0;
  // The callback runs once per row read; throwing from it on the third row ends the fill, and the
  // exception reaches the caller.
  EXPECT_THROW(ds.fillFromQuery(*query,
                                [&] {
                                  if (++rows == 3) throw std::runtime_error("stop");
                                }),
               std::runtime_error);
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(ds.active());
}

// A server's date and time before the base day 30/12/1899 shows the same in the dataset as in the
// query it came from.
TEST(FillFromQuery, DatesBeforeTheBaseDayKeepTheirDayAndTime) {
  testlib::TestDatabase db;
  auto conn = db.connect();
  // Morning and evening of the same day before the base day, a day long before it, a date alone
  // and a time alone.
  auto query = conn->openQuery(
      "select cast('1899-12-29 06:00:00' as timestamp) as a, cast('1899-12-29 18:00:00' as timestamp) as b,"
      " cast('1800-01-01 23:59:59' as timestamp) as c, cast('1899-12-29' as date) as d,"
      " cast('06:00:00' as time) as h from rdb$database");
  const std::vector<std::string> shown = {"29/12/1899 06:00:00", "29/12/1899 18:00:00", "01/01/1800 23:59:59",
                                          "29/12/1899", "06:00:00"};
  std::vector<std::string> fromQuery;
  // The query's own text is checked first, so the dataset is held to what the query itself shows.
  for (int i = 0; i < query->fieldCount(); ++i) fromQuery.push_back(query->field(i).asString());
  EXPECT_EQ(fromQuery, shown);
  ClientDataSet ds("cdsItens");
  ds.fillFromQuery(*query);
  std::vector<std::string> fromDataset;
  for (int i = 0; i < ds.fieldCount(); ++i) fromDataset.push_back(ds.field(i).asString());
  EXPECT_EQ(fromDataset, shown);
}

}  // namespace
}  // namespace platform::dataset
