// The identifier registry as a container: merging source units, sorted and leftmost lookups,
// clearing, copying, source functions, variables and classes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "interpreter/values.h"
#include "platform/variant/var_types.h"
#include "tests/interpreter/error_code_of.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;

using testing::ErrorCodeOf;

std::vector<std::string> UsedUnitsOf(const TScriptSrcUnit& u) {
  std::vector<std::string> names;
  for (const std::string& n : u.UsedUnits) {
    if (n.empty()) break;
    names.push_back(n);
  }
  return names;
}

// Registering one unit name twice, differing only in case, leaves a single entry. The earlier
// registration survives only when its text is non-empty. Otherwise the later one replaces the
// text, the data pointer and the used-unit list together, including when both texts are empty.
TEST(RegistrySourceUnits, MergeByNameKeepsTheFirstText) {
  struct Case {
    const char* first_text;
    const char* second_text;
    const char* kept_text;
    int kept_data;  // 1 or 2: which registration's data stays
  };
  const Case cases[] = {
      {"T1", "T2", "T1", 1},
      {"", "T2", "T2", 2},
      {"", "", "", 2},
  };
  // Each case uses a fresh adapter, so an earlier case's unit cannot take part in the merge.
  for (const Case& c : cases) {
    TScriptAdapter a;
    int d1 = 1, d2 = 2;
    a.RegisterSourceUnit("Unit1", c.first_text, "A", &d1);
    // "UNIT1" matches "Unit1" only because unit names compare without case, which is what makes
    // this a merge and not a second entry.
    a.RegisterSourceUnit("UNIT1", c.second_text, "B, C", &d2);
    ASSERT_EQ(a.SourceUnits().Count(), 1u) << c.first_text << "/" << c.second_text;
    const TScriptSrcUnit& u = a.SourceUnits()[0];
    EXPECT_EQ(u.SourceText, c.kept_text);
    EXPECT_EQ(*static_cast<int*>(u.Data), c.kept_data);
    // The used-unit list goes with whichever registration is kept: "A" from the first, or "B, C"
    // split and trimmed into two names from the second.
    const std::vector<std::string> expected =
        c.kept_data == 1 ? std::vector<std::string>{"A"} : std::vector<std::string>{"B", "C"};
    EXPECT_EQ(UsedUnitsOf(u), expected);
  }
}

// The comma-separated list is split into names with surrounding blanks and control characters
// removed, and the list ends at the first empty piece.
TEST(RegistrySourceUnits, UsedUnitListIsTrimmedAndEndsAtAnEmptyPiece) {
  struct Case {
    const char* list;
    std::vector<std::string> names;
  };
  // "A,,B" loses B because the empty middle piece ends the list, and ",A" yields nothing at all.
  // The tab, CR, LF and \x01 around the names are trimmed. "\x01" and "B" are separate literals
  // because "\x01B" would be read as a single hex escape.
  const Case cases[] = {
      {"A, B ,C", {"A", "B", "C"}},
      {"A,,B", {"A"}},
      {"", {}},
      {",A", {}},
      {"\tA\r\n,\x01"
       "B",
       {"A", "B"}},
      {"A,", {"A"}},
  };
  for (const Case& c : cases) {
    TScriptAdapter a;
    a.RegisterSourceUnit("U", "text", c.list);
    EXPECT_EQ(UsedUnitsOf(a.SourceUnits()[0]), c.names) << c.list;
  }
}

// Thirty-three used units are accepted in full. A thirty-fourth makes registration fail with code
// 2.
TEST(RegistrySourceUnits, ThirtyThreeUsedUnitsFitAndMoreAreRefused) {
  std::string list;
  // Builds "U0,U1,...,U32", 33 names with a comma before every name but the first.
  for (int i = 0; i < 33; ++i) list += (i ? "," : "") + ("U" + std::to_string(i));
  TScriptAdapter a;
  a.RegisterSourceUnit("Main", "text", list);
  EXPECT_EQ(UsedUnitsOf(a.SourceUnits()[0]).size(), 33u);

  TScriptAdapter b;
  EXPECT_EQ(ErrorCodeOf([&] { b.RegisterSourceUnit("Main", "text", list + ",U33"); }), 2);
  // The refused registration still leaves a unit entry, but its text stays empty.
  EXPECT_TRUE(b.SourceUnits()[0].SourceText.empty());
}

// Unit lookups ignore case, and units registered only as external names also count as known.
TEST(RegistrySourceUnits, UnitTextAndKnownUnitsIgnoreCase) {
  TScriptAdapter a;
  a.RegisterSourceUnit("Unit1", "unit text", "");
  a.RegisterExternalUnit("HostUnit");
  // Preset to a non-empty value so the lookup of an unknown unit is seen to overwrite it with an
  // empty string.
  std::string text = "stale";
  a.UnitSourceText("UNIT1", text);
  EXPECT_EQ(text, "unit text");
  a.UnitSourceText("Other", text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(a.IsUnitKnown("unit1"));
  EXPECT_TRUE(a.IsUnitKnown("hostunit"));
  EXPECT_FALSE(a.IsUnitKnown("Unit2"));
}

// A bare concrete identifier type, so the generic list can be exercised without any registry entry
// kind.
struct Named : TScriptIdentifier {};

// Appends the names in the order given, so callers pass them already in sorted order for the
// sorted lookups.
TScriptIdentifierList<Named> ListOf(std::initializer_list<const char*> names, bool leftmost) {
  TScriptIdentifierList<Named> list;
  list.LeftmostMatch = leftmost;
  for (const char* n : names) {
    auto e = std::make_unique<Named>();
    e->Identifier = n;
    list.Append(std::move(e));
  }
  return list;
}

// LocateSorted searches without regard to case. With LeftmostMatch it reports the first of equal
// names (index 1 of the three b's); without it, any equal one (here the middle, 2). When nothing
// matches, index is the insertion point: "bb" gives 4 (after the b's), "0" gives 0 and "d" gives
// 5. An empty list gives 0.
TEST(RegistryLists, LocateSortedLeftmostAndNot) {
  struct Case {
    std::initializer_list<const char*> names;
    const char* sought;
    bool leftmost;
    bool found;
    std::size_t index;
  };
  const Case cases[] = {
      {{}, "a", false, false, 0},
      {{}, "a", true, false, 0},
      {{"a", "b", "b", "b", "c"}, "B", true, true, 1},
      {{"a", "b", "b", "b", "c"}, "B", false, true, 2},
      {{"a", "b", "b", "b", "c"}, "bb", false, false, 4},
      {{"a", "b", "b", "b", "c"}, "0", true, false, 0},
      {{"a", "b", "b", "b", "c"}, "d", true, false, 5},
      {{"Decide", "main"}, "DECIDE", false, true, 0},
      {{"Decide", "main"}, "MAIN", true, true, 1},
  };
  for (const Case& c : cases) {
    const auto list = ListOf(c.names, c.leftmost);
    const LocateResult r = list.LocateSorted(c.sought);
    EXPECT_EQ(r.found, c.found) << c.sought << " leftmost=" << c.leftmost;
    EXPECT_EQ(r.index, c.index) << c.sought << " leftmost=" << c.leftmost;
  }
}

// An empty unit name matches every unit, and the search runs from the end. So "f" finds U2's "F"
// at index 1, not U1's "f" at index 0. Unit names also ignore case: "u1" with "F" skips index 2
// ("g") and returns index 0.
TEST(RegistryLists, FindLastInUnitSearchesFromTheEnd) {
  TScriptIdentifierList<Named> list;
  for (auto [unit, name] : {std::pair{"U1", "f"}, {"U2", "F"}, {"U1", "g"}}) {
    auto e = std::make_unique<Named>();
    e->UnitName = unit;
    e->Identifier = name;
    list.Append(std::move(e));
  }
  EXPECT_EQ(list.FindLastInUnit("", "f"), &list[1]);
  EXPECT_EQ(list.FindLastInUnit("u1", "F"), &list[0]);
  EXPECT_EQ(list.FindLastInUnit("U3", "f"), nullptr);
  EXPECT_EQ(list.FindLastInUnit("", "h"), nullptr);
}

// Class chain used below: TSpeedButton derives from TButton, TButton and TLabel from TControl, and
// TStream stands alone.
constexpr ScriptClassInfo kControl{"TControl", nullptr};
constexpr ScriptClassInfo kButton{"TButton", &kControl};
constexpr ScriptClassInfo kSpeedButton{"TSpeedButton", &kButton};
constexpr ScriptClassInfo kLabel{"TLabel", &kControl};
constexpr ScriptClassInfo kUnrelated{"TStream", nullptr};

// After SortEntries the getters are ordered by name, so the four "Alpha" entries come first. Among
// entries of one name, a descendant precedes its ancestors.
TEST(RegistryLists, MethodListPutsDescendantsBeforeAncestors) {
  TScriptAdapter a;
  // Registration order puts TControl first and TSpeedButton before TButton, so the checked order
  // cannot come from registration order.
  for (TClassRef c : {&kControl, &kSpeedButton, &kButton, &kLabel}) {
    a.RegisterMemberGetter(
        c, "Caption", [](Variant&, TScriptArgs&) {}, 0, {}, pv::varString);
    a.RegisterMemberGetter(
        c, "Alpha", [](Variant&, TScriptArgs&) {}, 0, {}, pv::varString);
  }
  a.SortEntries();
  const auto& list = a.MemberGetters();
  ASSERT_EQ(list.Count(), 8u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(list[i].Identifier, "Alpha");
  // Among the Caption entries every class comes before each of its ancestors.
  auto position = [&](TClassRef c) {
    for (std::size_t i = 4; i < 8; ++i)
      if (list[i].ClassRef == c) return i;
    // 99 lies past every valid position (4 to 7), so a missing class makes the EXPECT_LT checks
    // fail.
    return std::size_t{99};
  };
  EXPECT_LT(position(&kSpeedButton), position(&kButton));
  EXPECT_LT(position(&kButton), position(&kControl));
  EXPECT_LT(position(&kLabel), position(&kControl));
}

// A new adapter starts unsorted and SortEntries sets the flag. Units, external units, default
// indexed getters and ClearAllEntries leave the flag set. Registering a constant clears it.
TEST(RegistrySorting, RegistrationIntoASortedListMarksTheRegistryUnsorted) {
  TScriptAdapter a;
  EXPECT_FALSE(a.Sorted());
  a.SortEntries();
  EXPECT_TRUE(a.Sorted());
  // Lists that are not kept sorted leave the flag alone, and so does clearing.
  a.RegisterExternalUnit("X");
  a.RegisterSourceUnit("U", "t", "");
  a.RegisterDefaultIndexedGetter(&kControl, nullptr, 0, {}, 0);
  a.ClearAllEntries();
  EXPECT_TRUE(a.Sorted());
  a.RegisterConstant("", "Z", Variant::FromInteger(1));
  EXPECT_FALSE(a.Sorted());
}

// "Alpha" sorts before "Zeta" but is registered after a lookup has already been made. It must
// still be found, and "Zeta" must keep its value.
TEST(RegistrySorting, ConstantRegisteredAfterALookupIsFound) {
  TScriptAdapter a;
  TScriptArgs args;
  Variant v;
  a.RegisterConstant("", "Zeta", Variant::FromInteger(26));
  ASSERT_TRUE(a.ResolveGet(nullptr, "zeta", v, args));
  EXPECT_FALSE(a.ResolveGet(nullptr, "Alpha", v, args));
  a.RegisterConstant("", "Alpha", Variant::FromInteger(1));
  ASSERT_TRUE(a.ResolveGet(nullptr, "ALPHA", v, args));
  EXPECT_EQ(v.RawInteger(), 1);
  ASSERT_TRUE(a.ResolveGet(nullptr, "Zeta", v, args));
  EXPECT_EQ(v.RawInteger(), 26);
}

// Duplicate constant names, even across case, are both accepted. The test only requires that the
// lookup returns one of the two values.
TEST(RegistrySorting, TwoConstantsOfOneNameGiveOneOfThem) {
  TScriptAdapter a;
  a.RegisterConstant("", "K", Variant::FromInteger(1));
  a.RegisterConstant("", "k", Variant::FromInteger(2));
  TScriptArgs args;
  Variant v;
  ASSERT_TRUE(a.ResolveGet(nullptr, "K", v, args));
  EXPECT_TRUE(v.RawInteger() == 1 || v.RawInteger() == 2);
}

// Adds one entry of each source kind (unit, function, variable, class) and of each host-registered
// kind (external function, record type, constant, external unit, get handler). The clearing and
// copying tests rely on this mix.
void FillBothKinds(TScriptAdapter& a) {
  a.RegisterSourceUnit("Unit1", "unit Unit1;", "");
  TScriptFunctionDesc d;
  d.UnitName = "Unit1";
  d.Identifier = "Decide";
  a.RegisterSourceFunction(d);
  a.RegisterSourceVariable("Unit1", "v", "integer", pv::varInteger, Variant::FromInteger(1), nullptr);
  auto cls = std::make_unique<TScriptClass>();
  cls->Identifier = "TForm1";
  a.RegisterSourceClass(std::move(cls));
  a.RegisterExternalFunction("Unit1", "Beep", nullptr, "user32.dll", "MessageBeep", -1, 0, {}, 0);
  auto rec = std::make_shared<TScriptRecord>();
  rec->Identifier = "TPoint";
  a.AppendRecordType(rec);
  a.RegisterConstant("", "K", Variant::FromInteger(1));
  a.RegisterExternalUnit("Host");
  a.RegisterGetHandler([](TScriptAdapter&, std::string_view, Variant&, TScriptArgs&, bool&) {});
}

// ClearRegisteredEntries removes only host registrations and keeps the four source lists.
// ClearSourceEntries does the opposite. External unit names count as host registrations.
TEST(RegistryClearing, TheTwoClearingsEmptyComplementaryLists) {
  TScriptAdapter a;
  FillBothKinds(a);
  a.ClearRegisteredEntries();
  EXPECT_EQ(a.SourceUnits().Count(), 1u);
  EXPECT_EQ(a.SourceFunctions().Count(), 1u);
  EXPECT_EQ(a.SourceVariables().Count(), 1u);
  EXPECT_EQ(a.SourceClasses().Count(), 1u);
  EXPECT_EQ(a.ExternalFunctions().Count(), 0u);
  EXPECT_EQ(a.RecordTypes().Count(), 0u);
  EXPECT_EQ(a.Constants().Count(), 0u);
  EXPECT_FALSE(a.IsUnitKnown("Host"));

  TScriptAdapter b;
  FillBothKinds(b);
  b.ClearSourceEntries();
  EXPECT_EQ(b.SourceUnits().Count(), 0u);
  EXPECT_EQ(b.SourceFunctions().Count(), 0u);
  EXPECT_EQ(b.SourceVariables().Count(), 0u);
  EXPECT_EQ(b.SourceClasses().Count(), 0u);
  EXPECT_EQ(b.ExternalFunctions().Count(), 1u);
  EXPECT_EQ(b.RecordTypes().Count(), 1u);
  EXPECT_EQ(b.Constants().Count(), 1u);
  EXPECT_TRUE(b.IsUnitKnown("Host"));
}

// Two source classes of the same name from different units are both accepted. The case-insensitive
// lookup returns the one registered later (U2).
TEST(RegistrySourceClasses, TheLaterOfTwoUnitsWins) {
  TScriptAdapter a;
  for (const char* unit : {"U1", "U2"}) {
    auto cls = std::make_unique<TScriptClass>();
    cls->UnitName = unit;
    cls->Identifier = "TForm1";
    a.RegisterSourceClass(std::move(cls));
  }
  ASSERT_NE(a.FindSourceClass("tform1"), nullptr);
  EXPECT_EQ(a.FindSourceClass("tform1")->UnitName, "U2");
  EXPECT_EQ(a.FindSourceClass("TForm2"), nullptr);
}

// A second variable of the same name in the same unit, with unit and name differing only in case,
// fails with code 111 and adds nothing. The same name in another unit is accepted, and a get
// resolves to the newer one, value 3.
TEST(RegistrySourceVariables, SameUnitIsRefusedOtherUnitIsAcceptedAndNewerFound) {
  TScriptAdapter a;
  a.RegisterSourceVariable("U1", "x", "integer", pv::varInteger, Variant::FromInteger(1), nullptr);
  EXPECT_EQ(ErrorCodeOf([&] {
              a.RegisterSourceVariable("u1", "X", "integer", pv::varInteger, Variant::FromInteger(2),
                                       nullptr);
            }),
            111);
  EXPECT_EQ(a.SourceVariables().Count(), 1u);
  a.RegisterSourceVariable("U2", "x", "integer", pv::varInteger, Variant::FromInteger(3), nullptr);
  TScriptArgs args;
  Variant v;
  ASSERT_TRUE(a.ResolveGet(nullptr, "X", v, args));
  EXPECT_EQ(v.RawInteger(), 3);
}

TEST(RegistrySourceFunctions, FindSourceFunctionPrefersUnitAndClassThenAnyUnit) {
  TScriptAdapter a;
  // BodyStart serves as a tag, so each case can tell which registration the lookup returned.
  auto add = [&](const char* unit, const char* name, const char* cls, int body) {
    TScriptFunctionDesc d;
    d.UnitName = unit;
    d.Identifier = name;
    d.ClassIdentifier = cls;
    d.BodyStart = body;
    a.RegisterSourceFunction(d);
  };
  add("Used", "f", "", 1);
  add("Unit1", "Decide", "", 2);
  add("Unit1", "Click", "TForm1", 3);
  add("Unit2", "Decide", "", 4);
  add("Unit1", "g", "", 5);
  struct Case {
    const char* unit;
    const char* name;
    const char* cls;
    int body;  // 0: none
  };
  const Case cases[] = {
      {"", "decide", "", 4},       // the most recent of any unit
      {"unit1", "DECIDE", "", 2},  // the unit's own
      {"Unit1", "f", "", 1},       // not in the unit: any unit's
      {"Unit1", "Click", "", 3},   // a method matches its bare name
      {"", "Click", "tform1", 3}, {"", "Click", "TForm2", 0},
      {"Unit9", "f", "X", 0},  // with a class name no retry
      {"", "h", "", 0},
  };
  for (const Case& c : cases) {
    const TScriptFunctionDesc* d = a.FindSourceFunction(c.unit, c.name, c.cls);
    // A missing result is read as body 0, matching the "none" value in the case table.
    EXPECT_EQ(d ? d->BodyStart : 0, c.body) << c.unit << "." << c.name << " " << c.cls;
  }
}

// Copying an adapter into itself keeps its counts and leaves the Sorted flag set.
TEST(RegistryCopy, CopyingIntoItselfChangesNothing) {
  TScriptAdapter a;
  FillBothKinds(a);
  a.SortEntries();
  a.CopyAdapter(a);
  EXPECT_EQ(a.Constants().Count(), 1u);
  EXPECT_EQ(a.SourceFunctions().Count(), 1u);
  EXPECT_TRUE(a.Sorted());
}

// CopyAdapter brings over units, source functions, external functions, record types, constants,
// class references and external unit names. Source variables and source classes are not copied.
// The destination is left unsorted even though it was sorted before the copy.
TEST(RegistryCopy, CopyTakesRegistrationsButNotSourceVariablesOrClasses) {
  TScriptAdapter a;
  FillBothKinds(a);
  a.RegisterClassReference("", &kButton, "TButton");
  a.RegisterRecordGetter(
      "", "TPoint", "Length", [](Variant& v, TScriptArgs&) { v = Variant::FromInteger(5); }, 0, {},
      pv::varInteger);
  TScriptAdapter b;
  b.SortEntries();
  b.CopyAdapter(a);
  EXPECT_FALSE(b.Sorted());
  EXPECT_EQ(b.SourceUnits().Count(), 1u);
  EXPECT_EQ(b.SourceFunctions().Count(), 1u);
  EXPECT_EQ(b.SourceFunctions()[0].Desc.Identifier, "Decide");
  EXPECT_EQ(b.ExternalFunctions().Count(), 1u);
  EXPECT_EQ(b.ExternalFunctions()[0].FunctionName, "MessageBeep");
  EXPECT_EQ(b.RecordTypes().Count(), 1u);
  // Record types are duplicated, not shared: the destination's pointer differs from the source's.
  EXPECT_NE(b.RecordTypes().PtrAt(0), a.RecordTypes().PtrAt(0));
  EXPECT_EQ(b.Constants().Count(), 1u);
  EXPECT_EQ(b.ClassReferences().Count(), 1u);
  EXPECT_TRUE(b.IsUnitKnown("Host"));
  EXPECT_EQ(b.SourceVariables().Count(), 0u);
  EXPECT_EQ(b.SourceClasses().Count(), 0u);

  // A unit the destination holds with a text keeps its own.
  TScriptAdapter c;
  c.RegisterSourceUnit("Unit1", "own text", "");
  c.CopyAdapter(a);
  std::string text;
  c.UnitSourceText("Unit1", text);
  EXPECT_EQ(text, "own text");
}

// Registrations beyond the limits fail with invalid_argument instead of being truncated. The
// refused cases are 34 parameters, a type list longer than the declared count, a declared count of
// -2, and 34 record fields. Thirty-three parameters are accepted.
TEST(RegistryRegistration, LimitsAreRefusedNotCutOff) {
  TScriptAdapter a;
  std::vector<VarType> types(34, pv::varInteger);
  EXPECT_THROW(a.RegisterFunction("", "f", nullptr, 34, types, 0), std::invalid_argument);
  EXPECT_THROW(a.RegisterFunction("", "f", nullptr, 1, types, 0), std::invalid_argument);
  EXPECT_THROW(a.RegisterFunction("", "f", nullptr, -2, {}, 0), std::invalid_argument);
  EXPECT_NO_THROW(a.RegisterFunction("", "f", nullptr, 33, std::span(types).first(33), 0));
  std::vector<TScriptRecField> fields(34);
  for (int i = 0; i < 34; ++i) fields[i] = {"f" + std::to_string(i), i * 4, pv::varInteger, nullptr};
  EXPECT_THROW(a.RegisterRecordType("", "R", 34 * 4, fields, nullptr, nullptr, nullptr),
               std::invalid_argument);
  // A field that would reach past the data block.
  EXPECT_THROW(a.RegisterRecordType("", "R", 4, std::span(fields).subspan(1, 1), nullptr, nullptr, nullptr),
               std::invalid_argument);
  // No refused record registration leaves an entry behind.
  EXPECT_EQ(a.RecordTypes().Count(), 0u);
}

}  // namespace
}  // namespace interpreter
