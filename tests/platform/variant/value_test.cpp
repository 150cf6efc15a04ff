// Holding values: kinds and payloads, copy and clear, sharing of strings and instances.
#include <gtest/gtest.h>

#include <string>

#include "platform/variant/custom_kinds.h"
#include "platform/variant/errors.h"
#include "platform/variant/variant.h"
#include "platform/variant/variant_array.h"

namespace platform::variant {
namespace {

// A shared instance that reports its destruction, so a test sees exactly when (and how often) it dies.
class Tracked : public SharedPayload {
 public:
  explicit Tracked(int* deaths) : deaths_(deaths) {}
  ~Tracked() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST(ValueTest, NumbersAndBooleansKeepTheirKindAndPayload) {
  EXPECT_EQ(sizeof(Variant), 16u);
  EXPECT_EQ(Variant().Type(), varEmpty);
  EXPECT_EQ(Variant::Null().Type(), varNull);
  EXPECT_EQ(Variant::FromSmallint(-5).RawSmallint(), -5);
  EXPECT_EQ(Variant::FromInteger(-2147483647 - 1).RawInteger(), -2147483647 - 1);
  EXPECT_EQ(Variant::FromDouble(2.5).RawDouble(), 2.5);
  EXPECT_EQ(Variant::FromSingle(0.25f).RawSingle(), 0.25f);
  EXPECT_EQ(Variant::FromCurrency(Currency::FromScaled(125000)).RawCurrency().Scaled(), 125000);
  EXPECT_EQ(Variant::FromDate(45000.5).Type(), varDate);
  EXPECT_EQ(Variant::FromShortInt(-7).RawShortInt(), -7);
  EXPECT_EQ(Variant::FromByte(255).RawByte(), 255);
  EXPECT_EQ(Variant::FromWord(65535).RawWord(), 65535);
  EXPECT_EQ(Variant::FromLongWord(4294967295u).RawLongWord(), 4294967295u);
  EXPECT_EQ(Variant::FromInt64(-9223372036854775807LL).RawInt64(), -9223372036854775807LL);
  // True is stored as -1, as the platform's 16-bit Boolean.
  EXPECT_EQ(Variant::FromBoolean(true).RawInt64(), -1);
  EXPECT_EQ(Variant::FromBoolean(false).RawInt64(), 0);
  EXPECT_TRUE(Variant::FromBoolean(true).RawBoolean());
}

TEST(ValueTest, StringsAreSharedByCopyAndUnsharedBeforeAWrite) {
  Variant a = Variant::FromString("abc");
  Variant b = a;
  EXPECT_EQ(a.RawString().data(), b.RawString().data()) << "a copy shares the buffer";
  char* bytes = b.UniqueStringBuffer();
  bytes[0] = 'X';
  EXPECT_EQ(a.RawString(), "abc");
  EXPECT_EQ(b.RawString(), "Xbc");

  Variant moved = std::move(b);
  EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from value is Empty
  EXPECT_EQ(moved.RawString(), "Xbc");

  Variant empty = Variant::FromString("");
  EXPECT_TRUE(empty.IsString());
  EXPECT_EQ(empty.RawString(), "");
  EXPECT_EQ(empty.UniqueStringBuffer(), nullptr);

  // Windows-1252 bytes, an embedded NUL included, pass unchanged.
  const std::string bytes_in("a\0\xE7\xE3o", 5);
  EXPECT_EQ(Variant::FromString(bytes_in).RawString(), bytes_in);
}

TEST(ValueTest, SharedInstanceLivesUntilItsLastValueLetsGo) {
  int deaths = 0;
  const VarType record = RecordKindCode();
  {
    Variant a = Variant::FromCustomShared(record, MakeRef<Tracked>(&deaths));
    Variant b = a;
    Variant c;
    c = b;
    EXPECT_EQ(a.RawShared(), c.RawShared());
    EXPECT_EQ(a.RawShared()->RefCount(), 3);
    a.Clear();
    b = Variant::FromInteger(1);
    EXPECT_EQ(deaths, 0);
    const Variant& same = c;
    c = same;  // assigning a value to itself keeps the instance
    EXPECT_EQ(deaths, 0);
    Variant d = std::move(c);
    EXPECT_EQ(d.RawShared()->RefCount(), 1);
  }
  EXPECT_EQ(deaths, 1) << "freed once, by the last holder";
}

// A record-like instance with one field, to hold a value inside a shared payload.
class Holder : public SharedPayload {
 public:
  Variant field;
};

TEST(ValueTest, AssigningAFieldOfTheOnlyHolderOfItsRecordIsSafe) {
  // x is the record's last holder; taking the record's own field into x frees the record, and the
  // field must be read before that.
  Variant x = Variant::FromCustomShared(RecordKindCode(), MakeRef<Holder>());
  static_cast<Holder*>(x.RawShared())->field = Variant::FromString("kept");
  x = static_cast<Holder*>(x.RawShared())->field;
  EXPECT_EQ(x.RawString(), "kept");

  Variant y = Variant::FromCustomShared(RecordKindCode(), MakeRef<Holder>());
  static_cast<Holder*>(y.RawShared())->field = Variant::FromString("moved");
  y = std::move(static_cast<Holder*>(y.RawShared())->field);
  EXPECT_EQ(y.RawString(), "moved");
}

TEST(ValueTest, FreeingInstancesNestedAMillionDeepNeedsNoDeepStack) {
  // A script can wrap a value in an array again and again; freeing the outermost array must not
  // recurse once per level.
  int deaths = 0;
  Variant value = Variant::FromCustomShared(RecordKindCode(), MakeRef<Tracked>(&deaths));
  for (int i = 0; i < 1000000; ++i) {
    if (i % 2 == 0) {
      value = VarArrayOf({&value, 1});
    } else {
      auto holder = MakeRef<Holder>();
      holder->field = std::move(value);
      value = Variant::FromCustomShared(RecordKindCode(), holder);
    }
  }
  EXPECT_EQ(deaths, 0);
  value.Clear();
  EXPECT_EQ(deaths, 1);
}

TEST(ValueTest, WordKindsHoldAWordTheyDoNotOwn) {
  int object = 0;
  const auto address = reinterpret_cast<std::uint64_t>(&object);
  Variant v = Variant::FromCustomWord(ObjectKindCode(), address);
  Variant copy = v;
  EXPECT_EQ(copy.Type(), ObjectKindCode());
  EXPECT_EQ(copy.PayloadWord(), address);
  EXPECT_EQ(copy.RawShared(), nullptr);
  EXPECT_EQ(Variant::FromCustomWord(SetKindCode(), 0b1010).PayloadWord(), 0b1010u);
}

TEST(ValueTest, CustomKindsGetDistinctStableCodesFromTheRegistry) {
  const VarType codes[] = {RecordKindCode(),  ObjectKindCode(), ClassKindCode(),
                           PointerKindCode(), SetKindCode(),    ArrayKindCode()};
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    EXPECT_TRUE(IsCustomCode(codes[i]));
    for (std::size_t j = i + 1; j < std::size(codes); ++j) EXPECT_NE(codes[i], codes[j]);
  }
  EXPECT_EQ(RecordKindCode(), codes[0]);
  EXPECT_EQ(FindCustomKind(SetKindCode())->payload, PayloadKind::kWord);
  EXPECT_EQ(FindCustomKind(ArrayKindCode())->payload, PayloadKind::kShared);
  EXPECT_EQ(FindCustomKind(varFirstCustom - 1), nullptr);
  EXPECT_EQ(FindCustomKind(varLastCustom), nullptr);

  // A value must carry its payload the way its kind says, and only registered codes.
  EXPECT_THROW(Variant::FromCustomWord(RecordKindCode(), 1), BadTypeError);
  EXPECT_THROW(Variant::FromCustomShared(SetKindCode(), nullptr), BadTypeError);
  EXPECT_THROW(Variant::FromCustomWord(varLastCustom, 1), BadTypeError);
}

TEST(ValueTest, TypeNamesInMessages) {
  EXPECT_EQ(VarTypeAsText(varInteger), "Integer");
  EXPECT_EQ(VarTypeAsText(varString), "String");
  EXPECT_EQ(VarTypeAsText(varArray | varVariant), "Array Variant");
  EXPECT_EQ(VarTypeAsText(SetKindCode()), "Set");
  EXPECT_EQ(VarTypeAsText(0x8003), "$8003");
  EXPECT_STREQ(TypeCastError(varString, varInteger).what(),
               "Could not convert variant of type (String) into type (Integer)");
}

}  // namespace
}  // namespace platform::variant
