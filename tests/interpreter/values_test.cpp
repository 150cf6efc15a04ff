// Values: initial values by declared type, conversion for assignment, sharing of strings and of
// record and array instances, the word kinds and sets.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "interpreter/data_type.h"
#include "interpreter/function_desc.h"
#include "interpreter/script_error.h"
#include "interpreter/type_names.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/variant_array.h"

// Counts allocations so that a test can show that numbers and Booleans never reach the heap.
namespace {
// Only the total is read and compared, so relaxed atomic increments are enough.
std::atomic<long> g_allocations{0};
}
// Replaces the global operator new, so every allocation in the process is counted, the test
// framework's included. The tests therefore compare counts across one section only. A zero size
// asks malloc for one byte, so a distinct pointer comes back, and a failed malloc throws
// bad_alloc.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory now comes from malloc, so both the plain and the sized delete must return it with free.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace interpreter {
namespace {

namespace pv = platform::variant;

// Lookup ignores case, and several names share one code. Empty, unknown or near-miss names
// ("integers", "real", "Currency", "variant") all give 0.
TEST(Values, VarTypeOfTypeName) {
  const std::pair<const char*, VarType> cases[] = {
      {"integer", 3},  {"INTEGER", 3},      {"LongInt", 3},       {"dword", 3},     {"word", 2},
      {"smallint", 2}, {"byte", 17},        {"double", 5},        {"TDateTime", 7}, {"boolean", 11},
      {"bool", 11},    {"LongBool", 11},    {"wordbool", 11},     {"string", 256},  {"char", 256},
      {"pchar", 256},  {"AnsiString", 256}, {"shortstring", 256}, {"", 0},          {"Currency", 0},
      {"variant", 0},  {"integers", 0},     {"real", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(VarTypeOfTypeName(name), code) << name;
  // "TObject" in any case gives the object kind code instead of a number from the table.
  EXPECT_EQ(VarTypeOfTypeName("TObject"), ObjectKindCode());
  EXPECT_EQ(VarTypeOfTypeName("tobject"), ObjectKindCode());
}

// InitValue overwrites the value with the zero of the listed kind: integer types start as Byte,
// double and TDateTime as Currency. Names outside the simple types give Empty.
TEST(Values, InitialValueByDeclaredType) {
  const struct {
    const char* type_name;
    VarType code;  // of the initial value
  } cases[] = {
      {"integer", pv::varByte},    {"word", pv::varByte},          {"byte", pv::varByte},
      {"double", pv::varCurrency}, {"TDateTime", pv::varCurrency}, {"string", pv::varString},
      {"boolean", pv::varBoolean}, {"TObject", pv::varEmpty},      {"variant", pv::varEmpty},
      {"Currency", pv::varEmpty},  {"SomeRecord", pv::varEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type_name);
    // Each case starts from Integer 9, so a value that InitValue failed to replace would show.
    Variant value = Variant::FromInteger(9);
    MakeSimpleDataType(VarTypeOfTypeName(c.type_name))->InitValue(value);
    EXPECT_EQ(value.Type(), c.code);
    if (c.code == pv::varByte) {
      EXPECT_EQ(value.RawByte(), 0);
    } else if (c.code == pv::varCurrency) {
      EXPECT_EQ(value.RawCurrency().Scaled(), 0);
    } else if (c.code == pv::varString) {
      EXPECT_EQ(value.RawString(), "");
    } else if (c.code == pv::varBoolean) {
      EXPECT_FALSE(value.RawBoolean());
    }
  }
  // The any-value code initialises to Null, not to Empty.
  Variant value;
  TScriptSimpleDataType(kAnyValueCode).InitValue(value);
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(TScriptSimpleDataType(pv::varDouble).TypeCode(), pv::varDouble);
}

// ConvertToType turns a Boolean into ShortInt 1 or 0. ConvertForAssignment instead goes through
// pv::ToInteger and gives varInteger.
TEST(Values, ConversionForAssignmentAndToType) {
  const Variant yes = Variant::FromBoolean(true);
  const Variant no = Variant::FromBoolean(false);
  Variant v = ConvertToType(yes, pv::varInteger);
  EXPECT_EQ(v.Type(), pv::varShortInt);
  EXPECT_EQ(v.RawShortInt(), 1);
  v = ConvertToType(no, pv::varInteger);
  EXPECT_EQ(v.Type(), pv::varShortInt);
  EXPECT_EQ(v.RawShortInt(), 0);
  v = ConvertForAssignment(yes, pv::varInteger);  // the platform's conversion instead
  EXPECT_EQ(v.Type(), pv::varInteger);
  EXPECT_EQ(v.RawInteger(), pv::ToInteger(yes));

  // Empty and Null give the zero of the target.
  for (const Variant& nothing : {Variant(), Variant::Null()}) {
    EXPECT_EQ(ConvertForAssignment(nothing, pv::varSmallint).Type(), pv::varByte);
    EXPECT_EQ(ConvertForAssignment(nothing, pv::varSingle).Type(), pv::varCurrency);
    EXPECT_EQ(ConvertForAssignment(nothing, pv::varOleStr).Type(), pv::varString);
    EXPECT_EQ(ConvertToType(nothing, pv::varBoolean).Type(), pv::varBoolean);
    EXPECT_TRUE(ConvertToType(nothing, kAnyValueCode).IsNull());
  }
  v = ConvertForAssignment(Variant::FromDouble(2.75), pv::varString);
  EXPECT_EQ(v.Type(), pv::varString);
  EXPECT_EQ(v.RawString(), pv::ToString(Variant::FromDouble(2.75)));
  // Target 0 leaves the double as it is, with no conversion.
  EXPECT_EQ(ConvertForAssignment(Variant::FromDouble(2.75), 0).RawDouble(), 2.75);
  // A string that is not a number cannot become an integer, and the platform's VariantError comes
  // through unchanged.
  EXPECT_THROW(ConvertForAssignment(Variant::FromString("abc"), pv::varInteger), pv::VariantError);
}

// Each listed code has a fixed size; codes listed with 0 have no size here. The object kind takes
// the size of a pointer, and the array kind 0.
TEST(Values, TypeSize) {
  const std::pair<VarType, int> cases[] = {{0, 16}, {8, 16}, {9, 16}, {12, 16}, {13, 16}, {2, 2},   {3, 4},
                                           {5, 8},  {7, 8},  {17, 1}, {11, 0},  {6, 0},   {256, 0}, {4, 0}};
  for (const auto& [code, size] : cases) EXPECT_EQ(TypeSize(code), size) << code;
  EXPECT_EQ(TypeSize(ObjectKindCode()), static_cast<int>(sizeof(void*)));
  EXPECT_EQ(TypeSize(ArrayKindCode()), 0);
}

// A record instance that notes which value it copied its fields into.
class TestRecord : public ScriptRecordInstance {
 public:
  // destroyed is shared with the test, so the count shows when the last holder has released the
  // instance.
  explicit TestRecord(int* destroyed) : destroyed_(destroyed) {}
  ~TestRecord() override { ++*destroyed_; }
  // Records the address of the destination. copied_into is mutable because this override is const.
  void CopyFieldsInto(Variant& dest) const override { copied_into = &dest; }
  mutable const Variant* copied_into = nullptr;

 private:
  int* destroyed_;
};

// Counts its own destruction the same way, to show when an array instance is freed.
class TestArray : public pv::SharedPayload {
 public:
  explicit TestArray(int* destroyed) : destroyed_(destroyed) {}
  ~TestArray() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// CopyValue makes the copy point to the same instance rather than a new one. Clearing one holder
// frees nothing; clearing the last raises destroyed to 1. The array is still held by a2 after
// array is reassigned, and it goes when a2 leaves the block, so destroyed ends at 2.
TEST(Values, RecordAndArrayInstancesAreSharedAndFreedWithTheLastValue) {
  int destroyed = 0;
  {
    Variant record = Variant::FromCustomShared(RecordKindCode(), pv::MakeRef<TestRecord>(&destroyed));
    Variant copy;
    CopyValue(copy, record);
    EXPECT_EQ(copy.RawShared(), record.RawShared());
    ClearValue(record);
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_EQ(destroyed, 0);  // the copy still refers to it
    ClearValue(copy);
    EXPECT_EQ(destroyed, 1);

    Variant array = Variant::FromCustomShared(ArrayKindCode(), pv::MakeRef<TestArray>(&destroyed));
    Variant a2 = array;
    array = Variant::FromInteger(1);
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);
}

// With a record source, AssignValue hands dest to the record's CopyFieldsInto rather than
// replacing it. An array source throws EScriptError with code 2 and no position.
// ConvertForAssignment refuses the array for an integer target, but target 0 returns the same
// shared instance.
TEST(Values, AssignValueCopiesRecordFieldsAndRefusesArrays) {
  int destroyed = 0;
  auto record = pv::MakeRef<TestRecord>(&destroyed);
  const Variant source = Variant::FromCustomShared(RecordKindCode(), record);
  Variant dest = Variant::FromInteger(4);
  AssignValue(dest, source);
  EXPECT_EQ(record->copied_into, &dest);
  EXPECT_EQ(dest.Type(), pv::varInteger);  // dest keeps its own holder; the record layer fills it

  const Variant array = Variant::FromCustomShared(ArrayKindCode(), pv::MakeRef<TestArray>(&destroyed));
  try {
    AssignValue(dest, array);
    FAIL() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Code, 2);
    EXPECT_EQ(e.Position, -1);
    EXPECT_STREQ(e.what(), "Internal interpreter error: Array to array assignment not implemented");
  }
  EXPECT_THROW(ConvertForAssignment(array, pv::varInteger), pv::VariantError);
  EXPECT_EQ(ConvertForAssignment(array, 0).RawShared(), array.RawShared());
}

// The text is too long for a small-string buffer, so assigning it without any allocation shows the
// string is shared. The last check compares data pointers.
TEST(Values, NumbersAndBooleansNeverAllocateAndStringsAreShared) {
  const Variant text = Variant::FromString("a text longer than any small-string buffer would hold");
  Variant dest;
  long before = 0;
  // The first turn may set up process-wide tables once; the turns after it must not allocate.
  for (int i = -1; i < 100; ++i) {
    // The baseline is taken at the start of turn 0, after the warm-up turn at -1 has done any
    // one-time setup.
    if (i == 0) before = g_allocations.load();
    AssignValue(dest, Variant::FromInteger(i));
    AssignValue(dest, ConvertForAssignment(Variant::FromDouble(i + 0.5), pv::varCurrency));
    AssignValue(dest, ConvertToType(Variant::FromBoolean(i % 2 == 0), pv::varInteger));
    AssignValue(dest, ConvertForAssignment(Variant(), pv::varInteger));
    AssignValue(dest, text);
    Variant copy;
    CopyValue(copy, dest);
  }
  EXPECT_EQ(g_allocations.load(), before);
  EXPECT_EQ(dest.RawString().data(), text.RawString().data());
}

// SetToValue and SetOfValue keep all 32 bits, the top one included.
TEST(Values, WordKindsAndSets) {
  Variant v;
  SetToValue(0x8000000Au, v);
  EXPECT_EQ(v.Type(), SetKindCode());
  EXPECT_EQ(SetOfValue(v), 0x8000000Au);

  const Variant elements[] = {Variant::FromInteger(1), Variant::FromInteger(3), Variant::FromInteger(35)};
  // An element chooses its bit by its low five bits: 1 → bit 1, 3 → bit 3, 35 → bit 3, giving
  // 0b1010.
  EXPECT_EQ(SetOfValue(pv::VarArrayOf(elements)), 0b1010u);  // 35 lands on bit 3
  const Variant negative[] = {Variant::FromInteger(-1)};
  // The low five bits of -1 are 31, so it sets the top bit. An empty array gives the empty set.
  EXPECT_EQ(SetOfValue(pv::VarArrayOf(negative)), 0x80000000u);
  EXPECT_EQ(SetOfValue(pv::VarArrayOf({})), 0u);

  // The smallest host object: it only reports its own class info, which ClassToValue below stores.
  struct Host : ScriptObject {
    const ScriptClassInfo* ClassInfo() const override { return &info; }
    ScriptClassInfo info{"THost", nullptr};
  } host;
  ObjectToValue(&host, v);
  EXPECT_EQ(v.Type(), ObjectKindCode());
  EXPECT_EQ(ObjectOfValue(v), &host);
  ClassToValue(&host.info, v);
  EXPECT_EQ(v.Type(), ClassKindCode());
  EXPECT_EQ(ClassOfValue(v), &host.info);
  PointerToValue(nullptr, v);
  EXPECT_EQ(v.Type(), PointerKindCode());
  EXPECT_EQ(PointerOfValue(v), nullptr);

  // The six kind codes must be pairwise distinct, so a value's kind can be told from its type code
  // alone.
  const VarType kinds[] = {RecordKindCode(),  ObjectKindCode(), ClassKindCode(),
                           PointerKindCode(), SetKindCode(),    ArrayKindCode()};
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = i + 1; j < 6; ++j) EXPECT_NE(kinds[i], kinds[j]);
}

// RaiseNotImplemented throws EScriptError with code 2 and the text "<name> not implemented". The
// return inside the handler means FAIL runs only when nothing was thrown.
TEST(Values, RaiseNotImplemented) {
  try {
    RaiseNotImplemented("Something");
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Code, 2);
    EXPECT_EQ(e.FirstArg, "Something not implemented");
    return;
  }
  FAIL();
}

// Forty entries are copied, and index 32, the 33rd slot, is filled. A second copy of two entries
// resets the later slots to 0 and "", and an empty list of type names leaves index 0 empty.
TEST(Values, FunctionDescriptorTakesAtMost33Parameters) {
  TScriptFunctionDesc desc;
  std::vector<VarType> types(40, pv::varInteger);
  std::vector<std::string> names(40, "p"), type_names(40, "integer");
  CopyParamTypes(desc, types);
  CopyNames(desc, names, type_names);
  EXPECT_EQ(desc.ParamTypes[32], pv::varInteger);
  EXPECT_EQ(desc.ParamNames[32], "p");
  EXPECT_EQ(desc.ParamTypeNames[32], "integer");
  const VarType two[] = {pv::varString, kVarParamFlag | pv::varInteger};
  const std::string two_names[] = {"a", "b"};
  CopyParamTypes(desc, two);
  CopyNames(desc, two_names, {});
  EXPECT_EQ(desc.ParamTypes[1], kVarParamFlag | pv::varInteger);
  EXPECT_EQ(desc.ParamTypes[2], 0);
  EXPECT_EQ(desc.ParamNames[1], "b");
  EXPECT_EQ(desc.ParamNames[2], "");
  EXPECT_EQ(desc.ParamTypeNames[0], "");
}

}  // namespace
}  // namespace interpreter
