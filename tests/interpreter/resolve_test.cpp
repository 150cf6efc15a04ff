// Identifier resolution: the order of the steps, argument checks, built-in names, casts, automation
// creators, external functions, unit names and variables, host members and handlers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "interpreter/automation.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "platform/variant/var_types.h"
#include "tests/interpreter/error_code_of.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;

using testing::ErrorCodeOf;

// Places each value in the next argument slot from index 0, raising ArgCount by one per value.
TScriptArgs ArgsOf(std::initializer_list<Variant> values) {
  TScriptArgs args;
  for (const Variant& v : values) args.ArgValues[args.ArgCount++] = v;
  return args;
}

// Get throws with the identifier's name when resolution fails, so a failing case names what was
// not found. Found only reports the outcome. Both take the arguments by value, so changes made
// during resolution do not reach the caller.
struct Resolver {
  TScriptAdapter adapter;
  Variant Get(std::string_view name, TScriptArgs args = {}) {
    Variant v;
    if (!adapter.ResolveGet(nullptr, name, v, args))
      throw std::runtime_error("not found: " + std::string(name));
    return v;
  }
  bool Found(std::string_view name, TScriptArgs args = {}) {
    Variant v;
    return adapter.ResolveGet(nullptr, name, v, args);
  }
};

// "nil" in any case yields a pointer-kind value holding a null pointer, whatever arguments are
// given. "null" yields a Null value. A near miss like "nill" is not a built-in name.
TEST(ResolveBuiltins, NilAndNullInAnyCaseIgnoringArguments) {
  Resolver r;
  for (const char* name : {"nil", "NIL", "Nil"}) {
    const Variant v = r.Get(name, ArgsOf({Variant::FromInteger(1), Variant::FromInteger(2)}));
    EXPECT_EQ(v.Type(), PointerKindCode()) << name;
    EXPECT_EQ(PointerOfValue(v), nullptr) << name;
  }
  EXPECT_TRUE(r.Get("null").IsNull());
  EXPECT_TRUE(r.Get("NULL").IsNull());
  EXPECT_FALSE(r.Found("nill"));
}

// A simple type name called with a value cuts the number to the target's width and relabels it.
// For example, 300 as byte gives 300-256=44, -1 gives 255, 40000 as smallint gives
// 40000-65536=-25536, and "word" maps to smallint, so 65535 gives -1. Booleans look at the low 16
// bits: 65536 gives false (0), while 1 and 0x10001 give true (-1). Date and double swap labels
// keeping 2.5 and 3.25. Extra arguments are ignored.
TEST(ResolveCasts, SimpleTypeNamesRelabelTheArgument) {
  struct Case {
    const char* name;
    Variant arg;
    VarType type;
    double number;  // expected value read as a number
  };
  const Case cases[] = {
      {"integer", Variant::FromInteger(7), pv::varInteger, 7},
      {"byte", Variant::FromInteger(300), pv::varByte, 44},
      {"BYTE", Variant::FromInteger(-1), pv::varByte, 255},
      {"smallint", Variant::FromInteger(40000), pv::varSmallint, -25536},
      {"word", Variant::FromInteger(65535), pv::varSmallint, -1},
      {"boolean", Variant::FromInteger(65536), pv::varBoolean, 0},
      {"boolean", Variant::FromInteger(1), pv::varBoolean, -1},
      {"wordbool", Variant::FromInteger(0x10001), pv::varBoolean, -1},
      {"tdatetime", Variant::FromDouble(2.5), pv::varDate, 2.5},
      {"double", Variant::FromDate(3.25), pv::varDouble, 3.25},
      {"longint", Variant::FromSmallint(-3), pv::varInteger, -3},
      {"dword", Variant::FromInteger(-5), pv::varInteger, -5},
      {"double", Variant::FromDouble(1.5), pv::varDouble, 1.5},
  };
  Resolver r;
  for (const Case& c : cases) {
    const Variant v = r.Get(c.name, ArgsOf({c.arg, Variant::FromString("ignored")}));
    EXPECT_EQ(v.Type(), c.type) << c.name << "(" << pv::ToString(c.arg) << ")";
    EXPECT_EQ(pv::ToDouble(v), c.number) << c.name << "(" << pv::ToString(c.arg) << ")";
  }
}

// Other type and value pairs convert as an assignment would: integer 5 becomes "5" and "12"
// becomes 12. A string that is not a number raises a VariantError, and a cast with no argument
// fails with 182.
TEST(ResolveCasts, OtherCombinationsConvertLikeAnAssignment) {
  Resolver r;
  EXPECT_EQ(r.Get("string", ArgsOf({Variant::FromInteger(5)})).RawString(), "5");
  EXPECT_EQ(r.Get("integer", ArgsOf({Variant::FromString("12")})).RawInteger(), 12);
  // An empty argument gives the type's zero value.
  EXPECT_EQ(r.Get("integer", ArgsOf({Variant()})).Type(), pv::varByte);
  EXPECT_THROW(r.Get("integer", ArgsOf({Variant::FromString("abc")})), pv::VariantError);
  // Nothing to cast.
  EXPECT_EQ(ErrorCodeOf([&] { r.Get("integer"); }), 182);
}

// A declared count must be met exactly. One too many gives 181 and one too few gives 182, while a
// count of -1 accepts any number. The handler runs only when the check passes, which the call
// counter confirms.
TEST(ResolveArguments, CountsMustMatchTheDeclaration) {
  struct Case {
    int declared;
    int given;
    int error;
  };
  const Case cases[] = {
      {2, 3, 181}, {2, 1, 182}, {2, 2, 0},   {0, 1, 181},   {0, 0, 0},
      {-1, 0, 0},  {-1, 5, 0},  {33, 33, 0}, {33, 32, 182},
  };
  for (const Case& c : cases) {
    Resolver r;
    int calls = 0;
    // A count of 0 or -1 gets an empty type list, since no parameter is declared.
    const std::vector<VarType> types(c.declared > 0 ? c.declared : 0, VarType{pv::varInteger});
    r.adapter.RegisterFunction(
        "", "F", [&](Variant& v, TScriptArgs&) { v = Variant::FromInteger(++calls); }, c.declared, types,
        pv::varInteger);
    TScriptArgs args;
    args.ArgCount = c.given;
    EXPECT_EQ(ErrorCodeOf([&] { r.Get("f", args); }), c.error)
        << c.declared << " declared, " << c.given << " given";
    EXPECT_EQ(calls, c.error == 0 ? 1 : 0);
  }
}

// CheckArguments copies the declared types into ArgTypes, leaving slot 2 at 0. HasVarParams stays
// set only when the argument for the var-flagged second parameter carries a name; in every other
// case it is cleared.
TEST(ResolveArguments, NamedArgumentForAVarParameterIsNoted) {
  const VarType types[] = {pv::varInteger, pv::varInteger | kVarParamFlag};
  struct Case {
    const char* name0;
    const char* name1;
    bool var_params;
  };
  const Case cases[] = {{"", "x", true}, {"x", "", false}, {"", "", false}};
  for (const Case& c : cases) {
    TScriptArgs args;
    args.ArgCount = 2;
    args.HasVarParams = true;
    args.ArgNames[0] = c.name0;
    args.ArgNames[1] = c.name1;
    TScriptAdapter::CheckArguments(args, 2, types);
    EXPECT_EQ(args.HasVarParams, c.var_params) << c.name0 << "," << c.name1;
    EXPECT_EQ(args.ArgTypes[1], types[1]);
    EXPECT_EQ(args.ArgTypes[2], 0);
  }
  // Any number: nothing is checked or copied.
  TScriptArgs args;
  args.ArgCount = 5;
  args.HasVarParams = true;
  args.ArgTypes[0] = 99;
  TScriptAdapter::CheckArguments(args, -1, types);
  EXPECT_TRUE(args.HasVarParams);
  EXPECT_EQ(args.ArgTypes[0], 99);
}

constexpr ScriptClassInfo kControl{"TControl", nullptr};
constexpr ScriptClassInfo kButton{"TButton", &kControl};
constexpr ScriptClassInfo kLabel{"TLabel", &kControl};
constexpr ScriptClassInfo kStream{"TStream", nullptr};

// Reports a fixed class, so member lookup by class can be tested without any real host object.
struct HostObject : ScriptObject {
  explicit HostObject(const ScriptClassInfo* c) : cls(c) {}
  const ScriptClassInfo* ClassInfo() const override { return cls; }
  const ScriptClassInfo* cls;
};

// Casts are tried before unit variables. So "word" called with an argument is a cast giving -1,
// not the string variable, while "v" still reaches its variable.
TEST(ResolveOrder, AnEarlierStepHidesALaterOne) {
  Resolver r;
  r.adapter.RegisterSourceVariable("Unit1", "word", "string", pv::varString, Variant::FromString("variable"),
                                   nullptr);
  r.adapter.RegisterSourceVariable("Unit1", "v", "string", pv::varString, Variant::FromString("variable v"),
                                   nullptr);
  // A cast hides a unit variable named like a simple type.
  EXPECT_EQ(r.Get("word", ArgsOf({Variant::FromInteger(65535)})).RawSmallint(), -1);
  EXPECT_EQ(r.Get("v").RawString(), "variable v");

  // A class reference hides "nil"; a constant does not hide "Null".
  r.adapter.RegisterClassReference("", &kButton, "nil");
  r.adapter.RegisterConstant("", "Null", Variant::FromInteger(5));
  const Variant nil_value = r.Get("NIL");
  EXPECT_EQ(nil_value.Type(), ClassKindCode());
  EXPECT_EQ(ClassOfValue(nil_value), &kButton);
  EXPECT_TRUE(r.Get("null").IsNull());
}

// With no argument a class reference yields a class-kind value and does not announce itself. With
// one object argument it is a cast that returns the same object and calls BeforeEntryUse once. Two
// arguments fail with 181.
TEST(ResolveOrder, ClassReferencesGiveClassesCastOrRefuse) {
  Resolver r;
  int announced = 0;
  // Overrides the hook only to count how often a resolved entry is announced.
  struct Counting : TScriptAdapter {
    int* count;
    void BeforeEntryUse(TScriptExpression*, TScriptArgs&, void*) override { ++*count; }
  };
  Counting a;
  a.count = &announced;
  a.RegisterClassReference("", &kButton, "TButton");
  TScriptArgs args;
  Variant v;
  ASSERT_TRUE(a.ResolveGet(nullptr, "tbutton", v, args));
  EXPECT_EQ(v.Type(), ClassKindCode());
  EXPECT_EQ(announced, 0);
  HostObject button(&kButton);
  Variant object;
  ObjectToValue(&button, object);
  args = ArgsOf({object});
  ASSERT_TRUE(a.ResolveGet(nullptr, "TButton", v, args));
  EXPECT_EQ(v.Type(), ObjectKindCode());
  EXPECT_EQ(ObjectOfValue(v), &button);
  EXPECT_EQ(announced, 1);
  args = ArgsOf({object, object});
  EXPECT_EQ(ErrorCodeOf([&] { a.ResolveGet(nullptr, "TButton", v, args); }), 181);
}

// BeforeEntryUse receives the data pointer given at registration. It is called for the constant
// and the function, but not for "nil" or an "integer" cast.
TEST(ResolveOrder, ConstantsAndFunctionsAreAnnouncedBuiltinsAreNot) {
  struct Counting : TScriptAdapter {
    std::vector<std::string> names;
    void BeforeEntryUse(TScriptExpression*, TScriptArgs& args, void* data) override {
      // "-" records a call made without data, which would show up as an extra entry.
      names.push_back(data ? *static_cast<std::string*>(data) : std::string("-"));
    }
  };
  Counting a;
  std::string k = "K", f = "F";
  a.RegisterConstant("", "K", Variant::FromInteger(1), &k);
  a.RegisterFunction(
      "", "F", [](Variant& v, TScriptArgs& args) { v = Variant::FromString(args.ResolvedName); }, 0, {},
      pv::varString, &f);
  TScriptArgs args;
  Variant v;
  ASSERT_TRUE(a.ResolveGet(nullptr, "k", v, args));
  ASSERT_TRUE(a.ResolveGet(nullptr, "f", v, args));
  // ResolvedName holds the name as written in the lookup, "f", not the registered "F".
  EXPECT_EQ(v.RawString(), "f");
  ASSERT_TRUE(a.ResolveGet(nullptr, "nil", v, args));
  args = ArgsOf({Variant::FromInteger(1)});
  ASSERT_TRUE(a.ResolveGet(nullptr, "integer", v, args));
  EXPECT_EQ(a.names, (std::vector<std::string>{"K", "F"}));
}

// A unit's name resolves to an object-kind value and refuses arguments with 181. With that object
// as the target, names resolve only among that unit's variables, so Unit2's "w" is found only
// without a target.
TEST(ResolveUnits, UnitNameGivesTheUnitAndReachesItsVariables) {
  Resolver r;
  r.adapter.RegisterSourceUnit("Unit1", "unit Unit1;", "");
  r.adapter.RegisterSourceVariable("Unit1", "v", "integer", pv::varInteger, Variant::FromInteger(42),
                                   nullptr);
  r.adapter.RegisterSourceVariable("Unit2", "w", "integer", pv::varInteger, Variant::FromInteger(7), nullptr);
  const Variant unit = r.Get("UNIT1");
  ASSERT_EQ(unit.Type(), ObjectKindCode());
  EXPECT_EQ(ErrorCodeOf([&] { r.Get("Unit1", ArgsOf({Variant::FromInteger(1)})); }), 181);

  TScriptArgs member;
  member.TargetObject = ObjectOfValue(unit);
  member.TargetKind = ObjectKindCode();
  EXPECT_EQ(r.Get("V", member).RawInteger(), 42);
  EXPECT_FALSE(r.Found("w", member));  // another unit's variable
  EXPECT_EQ(r.Get("w").RawInteger(), 7);
}

// Assignment goes to the later of two same-named variables, here U2's string, converting 5 to "5".
// An unknown name reports false.
TEST(ResolveUnits, AssignmentStoresIntoTheNewestVariableConverted) {
  Resolver r;
  r.adapter.RegisterSourceVariable("U1", "x", "integer", pv::varInteger, Variant::FromInteger(1), nullptr);
  r.adapter.RegisterSourceVariable("U2", "x", "string", pv::varString, Variant::FromString(""), nullptr);
  TScriptArgs args;
  ASSERT_TRUE(r.adapter.ResolveSet(nullptr, "X", Variant::FromInteger(5), args));
  EXPECT_EQ(r.Get("x").Type(), pv::varString);
  EXPECT_EQ(r.Get("x").RawString(), "5");
  EXPECT_FALSE(r.adapter.ResolveSet(nullptr, "y", Variant::FromInteger(5), args));
}

// Get handlers are asked in registration order until one sets done. "other" is asked of both and
// stays unresolved even though the second handler assigned a value. The set handler receives the
// assigned value.
TEST(ResolveHandlers, HandlersAnswerWhatNothingElseResolvesInOrder) {
  Resolver r;
  std::vector<std::string> asked;
  r.adapter.RegisterGetHandler([&](TScriptAdapter&, std::string_view id, Variant&, TScriptArgs&, bool&) {
    asked.push_back("first:" + std::string(id));
  });
  r.adapter.RegisterGetHandler(
      [&](TScriptAdapter&, std::string_view id, Variant& v, TScriptArgs&, bool& done) {
        asked.push_back("second:" + std::string(id));
        v = Variant::FromInteger(9);
        done = id == "magic";
      });
  EXPECT_EQ(r.Get("magic").RawInteger(), 9);
  EXPECT_FALSE(r.Found("other"));
  EXPECT_EQ(asked, (std::vector<std::string>{"first:magic", "second:magic", "first:other", "second:other"}));

  Variant stored;
  r.adapter.RegisterSetHandler(
      [&](TScriptAdapter&, std::string_view id, const Variant& v, TScriptArgs&, bool& done) {
        stored = v;
        done = true;
      });
  TScriptArgs args;
  EXPECT_TRUE(r.adapter.ResolveSet(nullptr, "anything", Variant::FromInteger(3), args));
  EXPECT_EQ(stored.RawInteger(), 3);
}

// With the automation class list cleared, each creator name fails with EOleError when given one
// argument. Names match without case, as "getoleobject" shows. Wrong argument counts still give
// 182 or 181.
TEST(ResolveSafeDefaults, AutomationCreatorsFailUnlessTheHostRegistered) {
  Resolver r;
  AutomationClasses().Clear();
  for (const char* creator : {"CreateOleObject", "GetActiveOleObject", "getoleobject"}) {
    EXPECT_THROW(r.Get(creator, ArgsOf({Variant::FromString("Excel.Application")})), EOleError) << creator;
    EXPECT_EQ(ErrorCodeOf([&] { r.Get(creator); }), 182) << creator;
    EXPECT_EQ(ErrorCodeOf([&] {
                r.Get(creator, ArgsOf({Variant::FromString("X"), Variant::FromString("Y")}));
              }),
              181)
        << creator;
  }
}

// The allowed-library list is global, so it is cleared before and after the test. Without a
// caller, or with a caller but "user32.dll" not allowed, the call fails with 184 and the caller is
// never reached. A missing argument gives 182 first.
TEST(ResolveSafeDefaults, ExternalFunctionsNeedAnAllowedLibrary) {
  AllowedLibraries().Clear();
  Resolver r;
  r.adapter.RegisterExternalFunction("Unit1", "Beep", nullptr, "user32.dll", "MessageBeep", -1, 1,
                                     std::vector<VarType>{pv::varInteger}, pv::varBoolean);
  std::string called;
  const auto caller = [&](const TScriptExtFunction& f, const std::string& path, TScriptArgs&,
                          Variant& result) {
    called = path + "!" + f.FunctionName;
    result = Variant::FromBoolean(true);
  };
  // No caller, or a caller but a name not on the list: never loaded.
  EXPECT_EQ(ErrorCodeOf([&] { r.Get("beep", ArgsOf({Variant::FromInteger(0)})); }), 184);
  AllowedLibraries().SetCaller(caller);
  AllowedLibraries().Allow("kernel32.dll", "/opt/host/libkernel.so");
  EXPECT_EQ(ErrorCodeOf([&] { r.Get("beep", ArgsOf({Variant::FromInteger(0)})); }), 184);
  EXPECT_EQ(ErrorCodeOf([&] { r.Get("beep"); }), 182);
  EXPECT_EQ(called, "");

  // A path that would be searched for is refused.
  for (const char* path : {"libuser.so", "./libuser.so", ""})
    EXPECT_THROW(AllowedLibraries().Allow("user32.dll", path), std::invalid_argument) << path;
  // Library names match without case, and the caller receives the mapped path together with the
  // function name.
  AllowedLibraries().Allow("USER32.DLL", "/opt/host/libuser.so");
  EXPECT_TRUE(r.Get("Beep", ArgsOf({Variant::FromInteger(0)})).RawBoolean());
  EXPECT_EQ(called, "/opt/host/libuser.so!MessageBeep");
  AllowedLibraries().Clear();
}

// An object target uses the getter of its most derived registered ancestor: TButton has its own,
// TLabel falls back to TControl, and TStream matches none.
TEST(ResolveHostMembers, MostDerivedMatchingClassWins) {
  Resolver r;
  auto getter = [](const char* text) {
    return [text](Variant& v, TScriptArgs&) { v = Variant::FromString(text); };
  };
  r.adapter.RegisterMemberGetter(&kControl, "Caption", getter("control"), 0, {}, pv::varString);
  r.adapter.RegisterMemberGetter(&kButton, "Caption", getter("button"), 0, {}, pv::varString);
  struct Case {
    const ScriptClassInfo* cls;
    const char* expected;  // nullptr: not found
  };
  const Case cases[] = {
      {&kButton, "button"}, {&kLabel, "control"}, {&kControl, "control"}, {&kStream, nullptr}};
  for (const Case& c : cases) {
    HostObject object(c.cls);
    TScriptArgs args;
    args.TargetObject = &object;
    args.TargetKind = ObjectKindCode();
    Variant v;
    const bool found = r.adapter.ResolveGet(nullptr, "caption", v, args);
    EXPECT_EQ(found, c.expected != nullptr) << c.cls->Name;
    if (found) {
      EXPECT_EQ(v.RawString(), c.expected) << c.cls->Name;
    }
  }
  // A class target fits only the entry of exactly its class.
  TScriptArgs args;
  args.TargetObject = const_cast<ScriptClassInfo*>(&kLabel);
  args.TargetKind = ClassKindCode();
  Variant v;
  EXPECT_FALSE(r.adapter.ResolveGet(nullptr, "Caption", v, args));
}

// For a bracketed call to a getter with no parameters, the getter runs with ArgCount 0. The count
// is then restored to 1 and IndexDone stays false, so the index 2 is left to the caller.
TEST(ResolveHostMembers, BracketedPlainMemberLeavesTheIndexToTheCaller) {
  Resolver r;
  int seen_count = -1;
  r.adapter.RegisterMemberGetter(
      &kControl, "Items",
      [&](Variant& v, TScriptArgs& args) {
        seen_count = args.ArgCount;
        v = Variant::FromString("list");
      },
      0, {}, pv::varString);
  HostObject object(&kButton);
  TScriptArgs args = ArgsOf({Variant::FromInteger(2)});
  args.Bracketed = true;
  args.TargetObject = &object;
  args.TargetKind = ObjectKindCode();
  Variant v;
  ASSERT_TRUE(r.adapter.ResolveGet(nullptr, "Items", v, args));
  EXPECT_EQ(seen_count, 0);
  EXPECT_EQ(args.ArgCount, 1);  // restored
  EXPECT_FALSE(args.IndexDone);
}

TEST(ResolveHostMembers, DirectMethodsCheckBeforeTheyCall) {
  // Static, so the lambda can count calls without capturing anything.
  static int calls;
  calls = 0;
  const TDirectMethodCode add = [](ScriptObject*, std::span<const std::uint64_t> a) -> std::uint64_t {
    ++calls;
    return a[0] + a[1] + a[2];
  };
  struct Case {
    VarType result;
    std::uint8_t flags;
    VarType third_param;
    int error;
  };
  // Each case changes one thing from the working set: a double result gives 189, flags 0 give 190,
  // and a double parameter gives 188. All three are refused before the method runs.
  const Case cases[] = {
      {pv::varInteger, 1, pv::varInteger, 0},
      {pv::varDouble, 1, pv::varInteger, 189},
      {pv::varInteger, 0, pv::varInteger, 190},
      {pv::varInteger, 1, pv::varDouble, 188},
  };
  for (const Case& c : cases) {
    Resolver r;
    calls = 0;
    const VarType types[] = {pv::varInteger, pv::varInteger, c.third_param};
    r.adapter.RegisterDirectMethod(&kControl, "Sum", add, 3, types, c.result, c.flags);
    HostObject object(&kButton);
    TScriptArgs args = ArgsOf({Variant::FromInteger(1), Variant::FromInteger(2), Variant::FromString("3")});
    args.TargetObject = &object;
    args.TargetKind = ObjectKindCode();
    Variant v;
    EXPECT_EQ(ErrorCodeOf([&] { r.adapter.ResolveGet(nullptr, "sum", v, args); }), c.error);
    EXPECT_EQ(calls, c.error == 0 ? 1 : 0);
    if (c.error == 0) {
      // The string "3" is converted for the integer parameter, so the sum is 1+2+3=6.
      EXPECT_EQ(v.RawInteger(), 6);
    }
  }
}

}  // namespace
}  // namespace interpreter
