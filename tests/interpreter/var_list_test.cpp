// Variable lists: declaration order, redeclaration, finding by unit, reading and writing through an
// argument block, and assignment converted to the declared type.

#include <gtest/gtest.h>

#include <string>

#include "interpreter/script_error.h"
#include "interpreter/script_identifier.h"
#include "interpreter/script_var.h"
#include "interpreter/type_names.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;

// DeclareVariable puts each new variable at the front, so after declaring a, b and c the list
// reads c, b, a: index 0 is the newest and index 2 the oldest.
TEST(VarList, NewestFirstAndRedeclaringGives111) {
  TScriptVarList list;
  list.DeclareVariable("", "a", "integer", pv::varInteger, Variant::FromByte(0));
  list.DeclareVariable("", "b", "", 0, Variant());
  list.DeclareVariable("U1", "c", "string", pv::varString, Variant::FromString(""));
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Item(0).Identifier, "c");
  EXPECT_EQ(list.Item(0).UnitName, "U1");
  EXPECT_EQ(list.Item(2).Identifier, "a");
  EXPECT_EQ(list.Item(2).TypeName, "integer");

  // Each pair clashes with an existing variable: "A" matches "a" ignoring case, "u1"/"C" matches
  // "U1"/"c" ignoring case in both parts, and an empty unit with "c" clashes with the "c" declared
  // in U1. A clash is raised as code 111 quoting the name as given.
  for (const auto& [unit, name] : {std::pair{"", "A"}, {"u1", "C"}, {"", "c"}}) {
    try {
      list.DeclareVariable(unit, name, "", 0, Variant());
      // Reached only when no error was raised for that name.
      ADD_FAILURE() << name;
    } catch (const EScriptError& e) {
      EXPECT_EQ(e.Code, 111);
      EXPECT_EQ(e.Position, -1);  // the locating handler fills in the current position
      EXPECT_EQ(e.what(), std::string("Identifier redeclared: '") + name + "'");
    }
  }
  // A refused declaration adds nothing, so the count stays at the three made before the loop.
  EXPECT_EQ(list.Count(), 3u);
}

TEST(VarList, FindsTheNewestOfAnyUnitOrOfTheGivenUnit) {
  TScriptVarList list;
  list.DeclareVariable("Unit1", "v", "", 0, Variant::FromInteger(1));
  list.DeclareVariable("Unit2", "V", "", 0, Variant::FromInteger(2));
  // With an empty unit the newest match of any unit wins, names compared ignoring case: "V" of
  // Unit2 was declared last, so 2 comes back. A named unit is also compared ignoring case, so
  // "UNIT1" finds the value 1.
  EXPECT_EQ(list.FindVariable("", "v")->Value.RawInteger(), 2);
  EXPECT_EQ(list.FindVariable("UNIT1", "v")->Value.RawInteger(), 1);
  EXPECT_EQ(list.FindVariable("Unit3", "v"), nullptr);
  EXPECT_EQ(list.FindVariable("", "w"), nullptr);

  // Removing with an empty unit takes out the newest match, Unit2's variable, so the next lookup
  // falls back to Unit1's value 1.
  RemoveVariable(&list, "", "v");  // the newest one
  EXPECT_EQ(list.FindVariable("", "v")->Value.RawInteger(), 1);
  // A name that is not there and a null list both leave the list as it is, so only one of the
  // three removals changed the count.
  RemoveVariable(&list, "", "nothing");
  RemoveVariable(nullptr, "", "v");
  EXPECT_EQ(list.Count(), 1u);
}

TEST(VarList, ReadingThroughTheArgumentBlock) {
  TScriptVarList list;
  list.DeclareVariable("Unit1", "v", "", 0, Variant::FromInteger(1));
  list.DeclareVariable("Unit2", "v", "", 0, Variant::FromInteger(2));
  TScriptArgs args;
  Variant value = Variant::FromString("untouched");

  // With an empty argument block the name is matched ignoring case and the newest variable wins,
  // so "V" reads Unit2's 2.
  EXPECT_TRUE(list.GetVariableValue("V", value, args));
  EXPECT_EQ(value.RawInteger(), 2);

  TScriptSrcUnit unit;
  unit.Identifier = "unit1";
  // A source-unit target with the object kind code limits the lookup to the variable whose unit
  // equals the unit's identifier ignoring case: "unit1" picks Unit1's value 1.
  args.TargetObject = static_cast<ScriptObject*>(&unit);
  args.TargetKind = ObjectKindCode();
  EXPECT_TRUE(list.GetVariableValue("v", value, args));
  EXPECT_EQ(value.RawInteger(), 1);

  // An object that is no source unit, or a target of another kind, finds nothing.
  TScriptIdentifier other;
  other.Identifier = "Unit1";
  args.TargetObject = static_cast<ScriptObject*>(&other);
  value = Variant::FromString("untouched");
  // The identifier matches Unit1, but the object is a plain TScriptIdentifier and not a source
  // unit, so nothing is found.
  EXPECT_FALSE(list.GetVariableValue("v", value, args));
  args.TargetObject = static_cast<ScriptObject*>(&unit);
  // The same unit with the class kind code instead of the object kind code also finds nothing.
  args.TargetKind = ClassKindCode();
  EXPECT_FALSE(list.GetVariableValue("v", value, args));
  args.Clear();
  EXPECT_FALSE(list.GetVariableValue("w", value, args));
  // A failed read leaves the value as it was set before the first failed read.
  EXPECT_EQ(value.RawString(), "untouched");
}

// The value a variable declared with `type_name` holds after `assigned` was written into it.
Variant Assign(const char* type_name, const Variant& assigned, VarType flags = 0) {
  TScriptVarList list;
  // The declared code is the type name's variant type, with any parameter flag bits ORed in.
  const VarType code = VarTypeOfTypeName(type_name) | flags;
  list.DeclareVariable("", "x", type_name, code, Variant());
  TScriptArgs args;
  // "X" finds the variable declared as "x" because names are compared ignoring case.
  EXPECT_TRUE(list.SetVariableValue("X", assigned, args));
  // Assignment converts the value but must leave the declared code, flag bits included, unchanged.
  EXPECT_EQ(list.FindVariable("", "x")->DeclaredType, code);
  return list.FindVariable("", "x")->Value;
}

TEST(VarList, AssignmentConvertsToTheDeclaredType) {
  Variant v = Assign("string", Variant::FromInteger(5));
  EXPECT_EQ(v.Type(), pv::varString);
  EXPECT_EQ(v.RawString(), "5");

  v = Assign("variant", Variant::FromInteger(5));  // unknown type name: stored as it is
  EXPECT_EQ(v.Type(), pv::varInteger);
  // As with "variant", text written to a "Currency" variable comes back as the same text and is
  // not converted.
  v = Assign("Currency", Variant::FromString("abc"));
  EXPECT_EQ(v.RawString(), "abc");

  v = Assign("integer", Variant::FromDouble(7.0));
  EXPECT_EQ(v.Type(), pv::varInteger);
  EXPECT_EQ(v.RawInteger(), 7);
  // A null written to an integer variable yields a byte-typed value, not an integer one.
  v = Assign("integer", Variant::Null());
  EXPECT_EQ(v.Type(), pv::varByte);
  v = Assign("word", Variant::FromInteger(5));
  EXPECT_EQ(v.Type(), pv::varSmallint);
  // The integer 0 converts to a boolean false.
  v = Assign("boolean", Variant::FromInteger(0));
  EXPECT_EQ(v.Type(), pv::varBoolean);
  EXPECT_FALSE(v.RawBoolean());
  v = Assign("double", Variant::FromInteger(3));
  EXPECT_EQ(v.Type(), pv::varDouble);

  // A var parameter converts to its type and keeps the flag. A const parameter's code is no
  // conversion target: assigning to it fails as the platform's conversion does.
  v = Assign("integer", Variant::FromDouble(4.0), kVarParamFlag);
  // The var flag does not stop the conversion: 4.0 becomes the integer 4, and the check inside
  // Assign shows the flag is still set.
  EXPECT_EQ(v.Type(), pv::varInteger);
  EXPECT_EQ(v.RawInteger(), 4);
  EXPECT_THROW(Assign("integer", Variant::FromDouble(4.0), kConstParamFlag), pv::VariantError);
  // Text that is no number cannot be converted to an integer, and the platform's conversion error
  // passes through unchanged.
  EXPECT_THROW(Assign("integer", Variant::FromString("abc")), pv::VariantError);
}

TEST(VarList, ValueOfTheDeclaredTypeIsStoredUnconverted) {
  // Code 12 (a function's Result) and a value already of the declared type go in unchanged.
  TScriptVarList list;
  // kAnyValueCode accepts any value, so the 1.5 written later keeps its double type.
  list.DeclareVariable("", "Result", "", kAnyValueCode, Variant::Null());
  list.DeclareVariable("U", "s", "string", pv::varString, Variant::FromString(""));
  TScriptArgs args;
  const Variant text = Variant::FromString("shared, not copied: long enough to leave any inline buffer");
  EXPECT_TRUE(list.SetVariableValue("result", Variant::FromDouble(1.5), args));
  EXPECT_EQ(list.FindVariable("", "Result")->Value.Type(), pv::varDouble);
  EXPECT_TRUE(list.SetVariableValue("s", text, args));
  // Equal data pointers show that the stored string shares the buffer of `text`. The text is long
  // enough that a short-string buffer cannot make the pointers match by chance.
  EXPECT_EQ(list.FindVariable("", "s")->Value.RawString().data(), text.RawString().data());
}

TEST(VarList, WritingWithATargetOrToAMissingNameStoresNothing) {
  TScriptVarList list;
  list.DeclareVariable("", "x", "", 0, Variant::FromInteger(1));
  TScriptArgs args;
  // Writing to a name that is not declared reports false.
  EXPECT_FALSE(list.SetVariableValue("y", Variant::FromInteger(2), args));
  TScriptSrcUnit unit;
  args.TargetObject = static_cast<ScriptObject*>(&unit);
  args.TargetKind = ObjectKindCode();
  // Any target object makes the write fail, even though "x" exists, and the old value 1 stays in
  // place.
  EXPECT_FALSE(list.SetVariableValue("x", Variant::FromInteger(2), args));
  EXPECT_EQ(list.FindVariable("", "x")->Value.RawInteger(), 1);
}

TEST(VarList, CopyVariablesReversesTheOrder) {
  TScriptVarList source;
  source.DeclareVariable("U", "a", "integer", pv::varInteger, Variant::FromInteger(1));
  source.DeclareVariable("U", "b", "string", pv::varString, Variant::FromString("two"));
  TScriptVarList copy;
  copy.DeclareVariable("", "old", "", 0, Variant());
  // CopyVariables discards what the list held ("old" is gone). Walking the newest-first source
  // reverses it: the source holds b then a, and the copy holds a then b. Each entry keeps its type
  // name, declared code, unit and value.
  copy.CopyVariables(source);
  ASSERT_EQ(copy.Count(), 2u);
  EXPECT_EQ(copy.Item(0).Identifier, "a");
  EXPECT_EQ(copy.Item(1).Identifier, "b");
  EXPECT_EQ(copy.Item(1).TypeName, "string");
  EXPECT_EQ(copy.Item(1).DeclaredType, pv::varString);
  EXPECT_EQ(copy.Item(1).UnitName, "U");
  EXPECT_EQ(copy.Item(1).Value.RawString(), "two");
  EXPECT_EQ(copy.FindVariable("", "old"), nullptr);
}

}  // namespace
}  // namespace interpreter
