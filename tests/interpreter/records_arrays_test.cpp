// Record and array instances: layout, element kinds, bounds, copying and sharing, and record members
// reached through the registry.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interpreter/script_adapter.h"
#include "interpreter/script_arrays.h"
#include "interpreter/script_error.h"
#include "interpreter/script_records.h"
#include "interpreter/script_var.h"
#include "interpreter/type_names.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/var_types.h"
#include "tests/interpreter/error_code_of.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;

using testing::ErrorCodeOf;

// Exercises the interpreter's array and record storage directly, with no script involved. Arrays
// are built from bounds and an element type, then read and written by index. Records are built
// from field lists and reached by field name, either directly or through a TScriptAdapter
// registry. Bounds, NewArray, Element, SetElement, ScriptRecord, Field and SetField wrap those
// calls so each case states only its indexes, types and values. ErrorCodeOf gives the script error
// code a call raises, or 0 if it raises none. The codes seen are 171 for an index out of range,
// 174 and 175 for array creation, 2, 52 and 53 for record faults.
TArrayBounds Bounds(std::initializer_list<std::int32_t> values) {
  TArrayBounds b{};
  // Positions past the listed values keep the zero from b{}, so unused dimensions have zero
  // bounds.
  std::size_t i = 0;
  for (std::int32_t v : values) b[i++] = v;
  return b;
}

// An array of a simple type by its name, as a declaration makes it.
Variant NewArray(std::initializer_list<std::int32_t> low, std::initializer_list<std::int32_t> high,
                 const char* type_name) {
  // The element code is passed both inside the element data type and on its own. The dimension
  // count is the number of lower bounds given.
  const VarType code = VarTypeOfTypeName(type_name);
  Variant v;
  TScriptArrayDataType(Bounds(low), Bounds(high), MakeSimpleDataType(code), code,
                       static_cast<std::int32_t>(low.size()))
      .InitValue(v);
  return v;
}

// start is the target the read writes into. For element kinds that do not deliver a value it comes
// back unchanged, which ElementKinds tests by passing "before".
Variant Element(const Variant& array, std::vector<std::int32_t> indexes, Variant start = {}) {
  GetArrayElement(indexes, *ArrayOfValue(array), start);
  return start;
}

// Writes go through the same index checks as reads, so an index outside the bounds raises error
// 171.
void SetElement(const Variant& array, std::vector<std::int32_t> indexes, const Variant& value) {
  SetArrayElement(indexes, value, *ArrayOfValue(array));
}

// Elements number from 0, and the first index varies fastest. With bounds 1..2 by 1..3, (i, j)
// maps to (i - 1) + (j - 1) * 2, so (2, 1) is 1, (1, 2) is 2 and (2, 3) is 1 + 4 = 5. Any index
// one past either end of its dimension raises 171.
TEST(Arrays, TwoDimensionsFirstIndexVariesFastest) {
  const TArrayBounds low = Bounds({1, 1}), high = Bounds({2, 3});
  struct Case {
    std::int32_t i, j;
    std::int32_t number;  // -1: error 171
  };
  const Case cases[] = {{1, 1, 0},  {2, 1, 1},  {1, 2, 2},  {2, 3, 5},
                        {3, 1, -1}, {0, 1, -1}, {1, 4, -1}, {1, 0, -1}};
  for (const Case& c : cases) {
    const std::vector<std::int32_t> idx = {c.i, c.j};
    if (c.number < 0) {
      EXPECT_EQ(ErrorCodeOf([&] { ArrayElementIndex(2, low, high, idx); }), 171) << c.i << "," << c.j;
    } else {
      EXPECT_EQ(ArrayElementIndex(2, low, high, idx), c.number) << c.i << "," << c.j;
    }
  }
  // Elements written through two indexes land where the numbering says.
  const Variant a = NewArray({1, 1}, {2, 3}, "integer");
  // Two rows by three columns give 2 * 3 = 6 elements.
  EXPECT_EQ(ArrayOfValue(a)->ElemCount, 6);
  SetElement(a, {2, 1}, Variant::FromInteger(21));
  SetElement(a, {1, 2}, Variant::FromInteger(12));
  EXPECT_EQ(Element(a, {2, 1}).RawInteger(), 21);
  EXPECT_EQ(Element(a, {1, 2}).RawInteger(), 12);
  // An element never written reads as the integer zero it was created with.
  EXPECT_EQ(Element(a, {2, 2}).RawInteger(), 0);
  EXPECT_EQ(ErrorCodeOf([&] { SetElement(a, {3, 1}, Variant::FromInteger(1)); }), 171);
}

TEST(Arrays, ElementKinds) {
  struct Case {
    const char* type_name;
    Variant written;
    VarType read_type;  // 0: the target keeps what it held
    std::string read_text;
    VarType fresh_type;
    std::string fresh_text;
  };
  // Word elements are stored as varSmallint, so 65535 reads back as -1. A smallint of 70000 wraps
  // to 70000 - 65536 = 4464, and a byte of 300 wraps to 44. An integer element converts the string
  // "42" on writing. A variant element starts varEmpty and keeps the string it is given.
  const Case cases[] = {
      {"integer", Variant::FromString("42"), pv::varInteger, "42", pv::varInteger, "0"},
      {"word", Variant::FromInteger(65535), pv::varSmallint, "-1", pv::varSmallint, "0"},
      {"smallint", Variant::FromInteger(70000), pv::varSmallint, "4464", pv::varSmallint, "0"},
      {"byte", Variant::FromInteger(300), pv::varByte, "44", pv::varByte, "0"},
      {"double", Variant::FromInteger(2), pv::varDouble, "2", pv::varDouble, "0"},
      {"tdatetime", Variant::FromDouble(1.5), pv::varDate, "", pv::varDate, ""},
      {"string", Variant::FromInteger(5), pv::varString, "5", pv::varString, ""},
      {"boolean", Variant::FromBoolean(true), 0, "", 0, ""},
      {"variant", Variant::FromString("any"), pv::varString, "any", pv::varEmpty, ""},
  };
  for (const Case& c : cases) {
    const Variant a = NewArray({1}, {3}, c.type_name);
    const Variant fresh = Element(a, {2});
    EXPECT_EQ(fresh.Type(), c.fresh_type) << c.type_name;
    // An empty expected text means only the type is compared, as for the tdatetime and boolean
    // rows.
    if (!c.fresh_text.empty()) {
      EXPECT_EQ(pv::ToString(fresh), c.fresh_text) << c.type_name;
    }
    SetElement(a, {2}, c.written);
    const Variant read = Element(a, {2}, Variant::FromString("before"));
    if (c.read_type == 0) {
      EXPECT_EQ(read.RawString(), "before") << c.type_name;
    } else {
      EXPECT_EQ(read.Type(), c.read_type) << c.type_name;
      if (!c.read_text.empty()) {
        EXPECT_EQ(pv::ToString(read), c.read_text) << c.type_name;
      }
    }
  }
  // A date element holds the given double exactly, so the raw value read back is 1.5.
  const Variant dates = NewArray({1}, {1}, "tdatetime");
  SetElement(dates, {1}, Variant::FromDouble(1.5));
  EXPECT_EQ(Element(dates, {1}).RawDouble(), 1.5);
}

// A minimal script object, so the object array has something to hold.
struct Thing : ScriptObject {
  static constexpr ScriptClassInfo kInfo{"TThing", nullptr};
  const ScriptClassInfo* ClassInfo() const override { return &kInfo; }
};

TEST(Arrays, ObjectElementsTakeOnlyObjectsOrNothing) {
  const Variant a = NewArray({0}, {1}, "TObject");
  Thing thing;
  Variant object;
  // The object is wrapped into a value first, because the array stores values and not raw
  // pointers.
  ObjectToValue(&thing, object);
  SetElement(a, {0}, object);
  EXPECT_EQ(ObjectOfValue(Element(a, {0})), &thing);
  Variant nil;
  PointerToValue(nullptr, nil);
  SetElement(a, {0}, nil);
  EXPECT_EQ(ObjectOfValue(Element(a, {0})), nullptr);
  // An integer is refused with a variant error, and element 1 still reads as no object.
  EXPECT_THROW(SetElement(a, {1}, Variant::FromInteger(1234)), pv::VariantError);
  EXPECT_EQ(ObjectOfValue(Element(a, {1})), nullptr);
}

TEST(Arrays, CreationErrors) {
  struct Case {
    std::int32_t dims;
    std::initializer_list<std::int32_t> low, high;
    int error;
    std::int32_t count;
  };
  // 174 is raised for fewer than 1 or more than 10 dimensions. Ten dimensions of 1..2 hold 2^10 =
  // 1024 elements. With two dimensions, an inverted dimension is accepted only when its lower
  // bound is 0 or its upper bound is -1, so {1, 5} to {2, 2} raises 175. The size checks reject
  // 65536 * 65536 = 2^32 elements, the full 32-bit range of 2^32 in one dimension, and 600000000
  // elements, whose count fits but whose storage passes 2 GB.
  const Case cases[] = {
      {0, {}, {}, 174, 0},
      {11, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 174, 0},
      {10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 0, 1024},
      {1, {0}, {-1}, 0, 0},        // open array
      {1, {5}, {2}, 0, 0},         // one dimension may be empty
      {2, {1, 0}, {2, -3}, 0, 0},  // lower bound 0
      {2, {1, 4}, {2, -1}, 0, 0},  // upper bound -1
      {2, {1, 5}, {2, 2}, 175, 0},
      {2, {0, 0}, {-5, -3}, 0, 0},  // two empty dimensions still have no elements
      // More elements than a 32-bit count holds, or more than 2 GB of storage.
      {2, {1, 1}, {65536, 65536}, 175, 0},
      {3, {-2147483647 - 1, 0, 0}, {2147483647, 0, 0}, 175, 0},
      {1, {1}, {600000000}, 175, 0},
  };
  for (const Case& c : cases) {
    TArrayBounds low = Bounds(c.low), high = Bounds(c.high);
    pv::Ref<TScriptArrayRec> a;
    EXPECT_EQ(ErrorCodeOf([&] { a = CreateArrayInstance(c.dims, low, high, nullptr, pv::varInteger); }),
              c.error)
        << "dims " << c.dims;
    // The count is checked only where creation succeeded, because otherwise a was never assigned.
    if (c.error == 0) {
      EXPECT_EQ(a->ElemCount, c.count) << "dims " << c.dims;
    }
  }
  // An open array has no element to reach.
  const Variant open = NewArray({0}, {-1}, "integer");
  // With bounds 0..-1, even the bounds themselves are out of range.
  for (std::int32_t i : {-1, 0, 1}) EXPECT_EQ(ErrorCodeOf([&] { Element(open, {i}); }), 171) << i;
}

// Builds a script record type, with one field per pair, in list order. A null data type gives a
// field with no type. Each field takes 16 bytes in the cases below: three fields give 48, and
// thirty-three give 528.
TScriptRecordRef ScriptRecord(const char* name,
                              std::initializer_list<std::pair<const char*, ScriptDataTypeRef>> fields) {
  auto r = std::make_shared<TScriptRecord>();
  r->Identifier = name;
  for (const auto& [field, type] : fields) AddRecordField(r.get(), "", field, "", 0, Variant(), type);
  return r;
}

// The field must exist, because the result of FindField is dereferenced unchecked. Names match
// regardless of case, as "count" and "NAME" show below.
Variant Field(const Variant& record, const char* name) {
  TScriptRecHolder* h = RecordHolderOfValue(record);
  Variant v;
  ReadRecordField(*h->FindField(name), h->Data(), v);
  return v;
}

// Writes go into the holder's data in place, so every value sharing that holder sees them.
void SetField(const Variant& record, const char* name, const Variant& value) {
  TScriptRecHolder* h = RecordHolderOfValue(record);
  WriteRecordField(*h->FindField(name), h->Data(), value);
}

TEST(Records, FieldsStartWithTheirTypesZeroValues) {
  const auto type = ScriptRecord("TItem", {{"Count", MakeSimpleDataType(pv::varInteger)},
                                           {"Name", MakeSimpleDataType(pv::varString)},
                                           {"Any", nullptr}});
  // Three fields at 16 bytes each give 48.
  EXPECT_EQ(type->RecordSize, 48);
  Variant r;
  NewRecordInstance(type, r);
  // A fresh integer field reads back as varByte, not varInteger. The untyped Any reads as Null.
  EXPECT_EQ(Field(r, "count").Type(), pv::varByte);
  EXPECT_EQ(Field(r, "NAME").Type(), pv::varString);
  EXPECT_TRUE(Field(r, "Any").IsNull());
}

TEST(Records, CopiesShareAssignmentCopiesFields) {
  const auto type = ScriptRecord("TItem", {{"Count", MakeSimpleDataType(pv::varInteger)}});
  Variant a;
  NewRecordInstance(type, a);
  Variant shared;
  // CopyValue makes shared refer to the same holder as a, so writing through shared changes a.
  CopyValue(shared, a);
  SetField(shared, "Count", Variant::FromInteger(5));
  EXPECT_EQ(Field(a, "Count").RawInteger(), 5);  // one instance

  Variant b;
  NewRecordInstance(type, b);
  // AssignValue copies the fields into b's own holder. Afterwards the two records change
  // independently.
  AssignValue(b, a);
  EXPECT_NE(RecordHolderOfValue(b), RecordHolderOfValue(a));
  SetField(a, "Count", Variant::FromInteger(6));
  EXPECT_EQ(Field(b, "Count").RawInteger(), 5);  // fields were copied

  // A value holding no record receives a record of its own.
  Variant plain = Variant::FromInteger(1);
  AssignValue(plain, a);
  ASSERT_NE(RecordHolderOfValue(plain), nullptr);
  EXPECT_NE(RecordHolderOfValue(plain), RecordHolderOfValue(a));
  EXPECT_EQ(Field(plain, "Count").RawInteger(), 6);

  // A record of another layout is refused and keeps its fields.
  const auto other = ScriptRecord("TOther", {{"X", nullptr}, {"Y", nullptr}});
  Variant c;
  NewRecordInstance(other, c);
  // Layouts differ, so the assignment stops with 53 before writing, and X stays Null.
  EXPECT_EQ(ErrorCodeOf([&] { AssignValue(c, a); }), 53);
  EXPECT_TRUE(Field(c, "X").IsNull());

  // Assigning a record to itself changes nothing.
  AssignValue(a, shared);
  EXPECT_EQ(Field(a, "Count").RawInteger(), 6);
}

TEST(Records, NestedRecordsCopyDeeplyNestedArraysRefuse) {
  const auto inner = ScriptRecord("TInner", {{"V", MakeSimpleDataType(pv::varInteger)}});
  const auto outer = ScriptRecord("TOuter", {{"Inner", std::make_shared<TScriptRecordDataType>(inner)}});
  Variant a, b;
  NewRecordInstance(outer, a);
  NewRecordInstance(outer, b);
  // Field returns the nested record's value, and that value refers to the holder stored in a, so
  // SetField changes a's inner V.
  SetField(Field(a, "Inner"), "V", Variant::FromInteger(3));
  AssignValue(b, a);
  EXPECT_EQ(Field(Field(b, "Inner"), "V").RawInteger(), 3);
  // The copy gives b's Inner field a holder of its own rather than sharing a's.
  EXPECT_NE(RecordHolderOfValue(Field(b, "Inner")), RecordHolderOfValue(Field(a, "Inner")));

  const auto with_array = ScriptRecord(
      "TWithArray",
      {{"N", MakeSimpleDataType(pv::varInteger)},
       {"A", std::make_shared<TScriptArrayDataType>(Bounds({1}), Bounds({2}),
                                                    MakeSimpleDataType(pv::varInteger), pv::varInteger, 1)},
       {"M", MakeSimpleDataType(pv::varInteger)}});
  Variant x, y;
  NewRecordInstance(with_array, x);
  NewRecordInstance(with_array, y);
  SetField(x, "N", Variant::FromInteger(1));
  SetField(x, "M", Variant::FromInteger(2));
  // The failure carries code 2, and its first argument is the message, which is compared in full.
  try {
    AssignValue(y, x);
    FAIL();
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Code, 2);
    EXPECT_EQ(e.FirstArg, "Array to array assignment not implemented");
  }
  // The fields before the array were copied, the ones after it not.
  EXPECT_EQ(Field(y, "N").RawInteger(), 1);
  EXPECT_EQ(Field(y, "M").RawInteger(), 0);
}

TEST(Records, ArrayOfRecordsHoldsOneRecordPerElement) {
  const auto type = ScriptRecord("TItem", {{"Count", MakeSimpleDataType(pv::varInteger)}});
  Variant a;
  // Element code 0 with a record element type makes each element start as its own record instance.
  TScriptArrayDataType(Bounds({1}), Bounds({2}), std::make_shared<TScriptRecordDataType>(type), 0, 1)
      .InitValue(a);
  const Variant e1 = Element(a, {1}), e2 = Element(a, {2});
  ASSERT_NE(RecordHolderOfValue(e1), nullptr);
  EXPECT_NE(RecordHolderOfValue(e1), RecordHolderOfValue(e2));
  Variant source;
  NewRecordInstance(type, source);
  SetField(source, "Count", Variant::FromInteger(9));
  SetElement(a, {2}, source);
  EXPECT_EQ(RecordHolderOfValue(Element(a, {2})), RecordHolderOfValue(e2));  // copied into, not replaced
  // Copying into the element's holder changes e2 as well, because e2 refers to that same holder.
  EXPECT_EQ(Field(e2, "Count").RawInteger(), 9);
  // An array element refuses an array.
  const Variant ints = NewArray({1}, {1}, "integer");
  // Storing an array into a record element raises error 2.
  EXPECT_EQ(ErrorCodeOf([&] { SetElement(a, {1}, ints); }), 2);
}

TEST(Records, ThirtyThreeFieldsFitAThirtyFourthIsRefused) {
  auto r = std::make_shared<TScriptRecord>();
  r->Identifier = "TBig";
  for (int i = 0; i < 33; ++i)
    AddRecordField(r.get(), "", "f" + std::to_string(i), "", 0, Variant(), nullptr);
  // The 34th field is refused with code 2, and the count and the size of 33 * 16 = 528 stay as
  // they were.
  EXPECT_EQ(ErrorCodeOf([&] { AddRecordField(r.get(), "", "f33", "", 0, Variant(), nullptr); }), 2);
  EXPECT_EQ(r->FieldCount, 33);
  EXPECT_EQ(r->RecordSize, 33 * 16);
}

TEST(Records, ATypeThatContainsItselfEndsInAnError) {
  auto r = std::make_shared<TScriptRecord>();
  r->Identifier = "TLoop";
  // The field Next has the record type itself, so the type contains itself.
  AddRecordField(r.get(), "", "Next", "", 0, Variant(), std::make_shared<TScriptRecordDataType>(r));
  Variant v;
  // Creating an instance of the self-containing type reports 52.
  EXPECT_EQ(ErrorCodeOf([&] { NewRecordInstance(r, v); }), 52);
  r->Fields[0].DataType.reset();  // break the cycle the test made
}

TEST(RecordMembers, FieldsReadAndWriteThroughTheRegistry) {
  TScriptAdapter adapter;
  const auto type = ScriptRecord("TItem", {{"Count", MakeSimpleDataType(pv::varInteger)}});
  adapter.AppendRecordType(type);
  Variant r;
  // Type names match regardless of case. A name with no registered type returns false and leaves
  // the target Empty.
  ASSERT_TRUE(adapter.NewRecordValue("titem", r));
  Variant none;
  EXPECT_FALSE(adapter.NewRecordValue("TNone", none));
  EXPECT_TRUE(none.IsEmpty());
  ASSERT_TRUE(adapter.NewRecordValue("TItem", r));
  TScriptArgs args;
  // ResolveGet and ResolveSet act on the record held in TargetObject, and TargetKind must be the
  // record kind code for that to happen.
  args.TargetObject = r.RawShared();
  args.TargetKind = RecordKindCode();
  // The member name matches regardless of case. The field's integer type does not convert the
  // string "12".
  ASSERT_TRUE(adapter.ResolveSet(nullptr, "COUNT", Variant::FromString("12"), args));
  Variant v;
  ASSERT_TRUE(adapter.ResolveGet(nullptr, "count", v, args));
  EXPECT_EQ(v.Type(), pv::varString);  // a script field stores what it is given
  EXPECT_FALSE(adapter.ResolveGet(nullptr, "Missing", v, args));
  // Binding succeeds for a record value whose type this adapter holds. It fails for a non-record
  // and for an adapter with no record types.
  EXPECT_TRUE(adapter.BindRecordType(r));
  EXPECT_FALSE(adapter.BindRecordType(Variant::FromInteger(1)));
  TScriptAdapter empty;
  EXPECT_FALSE(empty.BindRecordType(r));
}

// A host record type with a field of every stored code.
TEST(RecordMembers, HostRecordFieldsConvertByTheirCodes) {
  TScriptAdapter adapter;
  // Each entry gives a name, a byte offset into the host data and a stored code. The variant V
  // takes 16 bytes from 64. X and N share offset 80 in an 88-byte record.
  const TScriptRecField fields[] = {
      {"S", 0, pv::varSmallint, nullptr},  {"I", 4, pv::varInteger, nullptr},
      {"F", 8, pv::varSingle, nullptr},    {"D", 16, pv::varDouble, nullptr},
      {"C", 24, pv::varCurrency, nullptr}, {"T", 32, pv::varDate, nullptr},
      {"B", 40, pv::varBoolean, nullptr},  {"W", 48, pv::varOleStr, nullptr},
      {"L", 56, pv::varString, nullptr},   {"V", 64, pv::varVariant, nullptr},
      {"X", 80, pv::varByte, nullptr},     {"N", 80, pv::varNull, nullptr},
  };
  // Registers the host layout under THost, so NewRecordValue can create a value with its 88 bytes
  // of field data.
  adapter.RegisterRecordType("", "THost", 88, fields, nullptr, nullptr, nullptr);
  // A getter registered on the record type is reached through ResolveGet like a field, and its
  // name matches without case, as "twice" shows.
  adapter.RegisterRecordGetter(
      "", "THost", "Twice", [](Variant& v, TScriptArgs&) { v = Variant::FromInteger(2); }, 0, {},
      pv::varInteger);
  Variant r;
  ASSERT_TRUE(adapter.NewRecordValue("THost", r));
  TScriptArgs args;
  args.TargetObject = r.RawShared();
  args.TargetKind = RecordKindCode();
  struct Case {
    const char* field;
    Variant written;
    VarType type;  // 0: the value stays as it was
    std::string text;
  };
  // A single reads back as varDouble, and OleStr and String fields read back as varString. Texts
  // use a comma decimal separator. A smallint of 70000 wraps to 4464, and a boolean turns 5 into
  // True. Reading X or N leaves the target holding "before".
  const Case cases[] = {
      {"S", Variant::FromInteger(70000), pv::varSmallint, "4464"},
      {"I", Variant::FromString("-7"), pv::varInteger, "-7"},
      {"F", Variant::FromDouble(0.5), pv::varDouble, "0,5"},
      {"D", Variant::FromInteger(3), pv::varDouble, "3"},
      {"C", Variant::FromDouble(1.25), pv::varCurrency, "1,25"},
      {"T", Variant::FromDouble(2.0), pv::varDate, ""},
      {"B", Variant::FromInteger(5), pv::varBoolean, "True"},
      {"W", Variant::FromInteger(12), pv::varString, "12"},
      {"L", Variant::FromDouble(2.5), pv::varString, "2,5"},
      {"V", Variant::FromString("kept"), pv::varString, "kept"},
      {"X", Variant::FromInteger(1), 0, ""},
      {"N", Variant::FromInteger(1), 0, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(adapter.ResolveSet(nullptr, c.field, c.written, args)) << c.field;
    Variant v = Variant::FromString("before");
    ASSERT_TRUE(adapter.ResolveGet(nullptr, c.field, v, args)) << c.field;
    if (c.type == 0) {
      EXPECT_EQ(v.RawString(), "before") << c.field;
    } else {
      EXPECT_EQ(v.Type(), c.type) << c.field;
      if (!c.text.empty()) {
        EXPECT_EQ(pv::ToString(v), c.text) << c.field;
      }
    }
  }
  Variant v;
  ASSERT_TRUE(adapter.ResolveGet(nullptr, "twice", v, args));
  EXPECT_EQ(v.RawInteger(), 2);

  // Record assignment copies the host fields, the texts as texts.
  Variant copy;
  ASSERT_TRUE(adapter.NewRecordValue("THost", copy));
  // Assignment copies the host fields into copy's own data. W's text is a separate text there, so
  // changing it in copy leaves r's "12".
  AssignValue(copy, r);
  args.TargetObject = copy.RawShared();
  ASSERT_TRUE(adapter.ResolveGet(nullptr, "W", v, args));
  EXPECT_EQ(v.RawString(), "12");
  ASSERT_TRUE(adapter.ResolveGet(nullptr, "I", v, args));
  EXPECT_EQ(v.RawInteger(), -7);
  ASSERT_TRUE(adapter.ResolveSet(nullptr, "W", Variant::FromString("changed"), args));
  args.TargetObject = r.RawShared();
  ASSERT_TRUE(adapter.ResolveGet(nullptr, "W", v, args));
  EXPECT_EQ(v.RawString(), "12");
}

TEST(RecordMembers, RecordValuesOutliveTheRegistryThatDeclaredTheirType) {
  Variant kept;
  {
    TScriptAdapter adapter;
    adapter.AppendRecordType(ScriptRecord("TItem", {{"Name", MakeSimpleDataType(pv::varString)}}));
    ASSERT_TRUE(adapter.NewRecordValue("TItem", kept));
    // Neither clearing the registry nor leaving its scope takes away what kept needs to read and
    // write its fields.
    adapter.ClearRegisteredEntries();
  }
  SetField(kept, "Name", Variant::FromString("still here"));
  EXPECT_EQ(Field(kept, "Name").RawString(), "still here");
  // A registry whose type of that name has another layout does not bind it.
  TScriptAdapter other;
  other.AppendRecordType(ScriptRecord("TItem", {{"A", nullptr}, {"B", nullptr}}));
  // Binding compares layouts, not only names. A two-field TItem does not bind the one-field value,
  // and kept's field stays as it was.
  EXPECT_FALSE(other.BindRecordType(kept));
  EXPECT_EQ(Field(kept, "Name").RawString(), "still here");
}

TEST(RecordMembers, UnitVariableOfARecordTypeKeepsItsInstance) {
  TScriptVarList vars;
  const auto type = ScriptRecord("TItem", {{"Count", MakeSimpleDataType(pv::varInteger)}});
  Variant initial;
  TScriptRecordDataType(type).InitValue(initial);
  // The variable is declared holding initial's record instance.
  vars.DeclareVariable("", "r", "TItem", 0, initial);
  Variant other;
  NewRecordInstance(type, other);
  SetField(other, "Count", Variant::FromInteger(4));
  TScriptArgs args;
  // Setting the variable copies other's fields into the instance it already holds. The read
  // therefore gives back initial's holder, now with Count 4.
  ASSERT_TRUE(vars.SetVariableValue("r", other, args));
  Variant read;
  ASSERT_TRUE(vars.GetVariableValue("r", read, args));
  EXPECT_EQ(RecordHolderOfValue(read), RecordHolderOfValue(initial));
  EXPECT_EQ(Field(read, "Count").RawInteger(), 4);
}

}  // namespace
}  // namespace interpreter
