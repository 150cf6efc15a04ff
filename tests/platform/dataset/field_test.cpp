// Field values: conversions from text, null reads, cutting to size, lookup by name.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "platform/dataset/client_dataset.h"

namespace platform::dataset {
namespace {

struct TextCase {
  // One case: the field definition, the text written, and the expected null flag and text read
  // back. asInteger is set only for numeric kinds.
  FieldDef def;
  std::string input;
  bool isNull;
  std::string asString;
  std::optional<std::int64_t> asInteger;  // numeric fields only
};

// Lets gtest name a failing case by its field kind and input instead of by raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << kindName(c.def.kind) << " '" << c.input << "'";
}

class FieldFromText : public testing::TestWithParam<TextCase> {};

TEST_P(FieldFromText, ConvertsAsThePlatformDoes) {
  const TextCase& c = GetParam();
  ClientDataSet ds("cds");
  Field& f = ds.addField(c.def);
  ds.createDataSet();
  ds.insert();
  // The text is written in insert mode and posted before it is read back through the same Field.
  f.setString(c.input);
  ds.post();
  EXPECT_EQ(f.isNull(), c.isNull);
  EXPECT_EQ(f.asString(), c.asString);
  if (c.asInteger) {
    EXPECT_EQ(f.asInteger(), *c.asInteger);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldFromText,
    testing::Values(TextCase{{"I", FieldKind::Integer}, "", true, "", 0},
                    TextCase{{"I", FieldKind::Integer}, "42", false, "42", 42},
                    TextCase{{"I", FieldKind::Integer}, " -7", false, "-7", -7},
                    TextCase{{"S", FieldKind::Smallint}, "-32768", false, "-32768", -32768},
                    TextCase{{"S", FieldKind::String, 5}, "abcdefgh", false, "abcde", {}},
                    TextCase{{"S", FieldKind::String, 5}, "ab", false, "ab", {}},
                    TextCase{{"S", FieldKind::String, 5}, "", true, "", {}},
                    TextCase{
                        {"M", FieldKind::Memo}, std::string(6000, 'x'), false, std::string(6000, 'x'), {}},
                    TextCase{{"C", FieldKind::Currency}, "12,5", false, "12,50", 12},  // rounds half to even
                    TextCase{{"C", FieldKind::Currency}, "", true, "", 0},
                    TextCase{{"N", FieldKind::Fixed, 0, 2}, "3,456", false, "3,46", 3},
                    TextCase{{"N", FieldKind::Fixed, 0, 2}, "-0,05", false, "-0,05", 0},
                    TextCase{{"F", FieldKind::Float}, "1,5E3", false, "1500", 1500},
                    TextCase{{"F", FieldKind::Float}, "2,5", false, "2,5", 2},  // rounds half to even
                    TextCase{{"D", FieldKind::Date}, "29/02/2024", false, "29/02/2024", {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Field, TextThatIsNotANumberRaisesTheConversionError) {
  ClientDataSet ds("cds");
  Field& i = ds.addField({"I", FieldKind::Integer});
  Field& c = ds.addField({"C", FieldKind::Currency});
  Field& s = ds.addField({"S", FieldKind::Smallint});
  Field& d = ds.addField({"D", FieldKind::Date});
  ds.createDataSet();
  ds.insert();
  // A comma is not valid integer syntax, so "1,5" fails the same way as "12a".
  EXPECT_THROW(i.setString("1,5"), ConversionError);
  EXPECT_THROW(i.setString("12a"), ConversionError);
  EXPECT_THROW(c.setString("12.5"), ConversionError);  // the decimal separator is the comma
  // 31 February does not exist, so the date is refused.
  EXPECT_THROW(d.setString("31/02/2024"), ConversionError);
  // 40000 is a valid number outside the Smallint range, so a DataSetError is raised, not a
  // ConversionError.
  EXPECT_THROW(s.setString("40000"), DataSetError);
  try {
    i.setString("x");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
}

TEST(Field, NullReadsAsZeroAndEveryFieldIsNullWithoutACurrentRow) {
  ClientDataSet ds("cds");
  Field& i = ds.addField({"CodCalc", FieldKind::Integer});
  Field& c = ds.addField({"Valor", FieldKind::Currency});
  ds.createDataSet();
  // Before any insert there is no current row: the field reads as null, and null reads as zero.
  EXPECT_TRUE(i.isNull());
  EXPECT_EQ(i.asInteger(), 0);
  EXPECT_EQ(c.asCurrency(), 0);
  ds.insert();
  // The raw currency value is scaled by 10^4, so 123456 stands for 12,3456.
  c.setCurrency(123456);  // 12,3456
  ds.post();
  // After the post, the Integer field is still null because it was never set, and it still reads
  // 0.
  EXPECT_EQ(i.asInteger(), 0);
  EXPECT_EQ(c.asCurrency(), 123456);
}

TEST(Field, WritingOutsideEditModeFails) {
  ClientDataSet ds("cdsX");
  Field& i = ds.addField({"I", FieldKind::Integer});
  ds.createDataSet();
  try {
    i.setInteger(1);
    FAIL();
  } catch (const DataSetError& e) {
    // The message is prefixed with the dataset's name.
    EXPECT_STREQ(e.what(), "cdsX: Dataset not in edit or insert mode");
  }
}

TEST(Field, LookupByNameIgnoresCase) {
  ClientDataSet ds("cdsDecisoes");
  ds.addField({"CodCalc", FieldKind::Integer});
  ds.addField({"Descri\xC7\xC3O", FieldKind::String, 10});
  EXPECT_EQ(ds.findField("CODCALC"), &ds.field(0));
  EXPECT_EQ(ds.findField("codcalc"), &ds.field(0));
  // Case folding covers bytes above 127, so the lowercase spelling finds the uppercase field name.
  EXPECT_EQ(ds.findField("descri\xE7\xE3o"), &ds.field(1));
  // A prefix of a field name is no match.
  EXPECT_EQ(ds.findField("Cod"), nullptr);
  try {
    // Unlike findField, which returns null, fieldByName raises an error for a missing name.
    ds.fieldByName("Nada");
    FAIL();
  } catch (const DataSetError& e) {
    EXPECT_STREQ(e.what(), "cdsDecisoes: Field 'Nada' not found");
  }
}

TEST(Field, ClosedDatasetRefusesWork) {
  ClientDataSet ds("cdsSql");
  ds.addField({"I", FieldKind::Integer});
  // The field is defined but createDataSet was never called, so the dataset is closed.
  EXPECT_THROW(ds.first(), DataSetError);
  EXPECT_THROW(ds.emptyDataSet(), DataSetError);
  EXPECT_THROW(ds.insert(), DataSetError);
  try {
    ds.emptyDataSet();
  } catch (const DataSetError& e) {
    EXPECT_STREQ(e.what(), "cdsSql: Cannot perform this operation on a closed dataset");
  }
}

}  // namespace
}  // namespace platform::dataset
