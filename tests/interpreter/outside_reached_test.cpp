// An interpreter notes when a run reached anything beyond its own text, whose answer may change
// from one run to the next; the rule engine keeps the result of a text only when it did not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "interpreter/automation.h"
#include "interpreter/automation/dispatch_table.h"
#include "interpreter/library_calls.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/values.h"
#include "tests/interpreter/script_run.h"
#include "tests/testlib/temp_folder.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;

// Registers, in the fixture's SetUp, one of each route by which a script can reach beyond its own
// text: a host function, a constant, a class reference, an object with a published property, a
// member getter, a direct method, a get handler, an automation class, an allowed external library
// and a unit file on disk. The test then runs a short main body against each route and checks
// TScriptFm::OutsideReached. TagOf, kProperties and kHostClass describe THost, whose Tag property
// the scripts read through a HostObject. SetUp moves the process into a temporary folder so that a
// uses clause finds Other.pas there. TearDown restores the folder and empties every global
// registry.
PropertyValue TagOf(const ScriptObject&, const PublishedProperty&) {
  PropertyValue v;
  v.Ordinal = 7;
  return v;
}
// THost publishes one Integer property, Tag, and its value comes from TagOf, so Host.Tag reads 7.
const PublishedProperty kProperties[] = {{"Tag", PropertyKind::Integer, "Integer", &TagOf, nullptr}};
const ScriptClassInfo kHostClass{"THost", nullptr, kProperties};

// Gives a script object the class info kHostClass, so member lookups on Host resolve against
// THost's entries.
struct HostObject : ScriptObject {
  const ScriptClassInfo* ClassInfo() const override { return &kHostClass; }
};

// The direct method receives its arguments as raw words and returns the first one doubled. It is
// registered below with one integer argument.
std::uint64_t Twice(ScriptObject*, std::span<const std::uint64_t> a) {
  return a[0] * 2;
}

class OutsideReached : public ::testing::Test {
 protected:
  void SetUp() override {
    // The adapter is global to the process, so SetUp clears it before registering and TearDown
    // clears it again. This keeps entries from leaking between tests.
    TScriptAdapter& g = *GlobalAdapter();
    g.ClearAllEntries();
    g.RegisterFunction(
        "", "Next", [](Variant& v, TScriptArgs&) { v = Variant::FromInteger(1); }, 0, {}, pv::varInteger);
    g.RegisterConstant("", "Limit", Variant::FromInteger(3));
    g.RegisterClassReference("", &kHostClass, "THost");
    // Host hands out the fixture's own host_, so the object lives for the whole test.
    g.RegisterFunction(
        "", "Host", [this](Variant& v, TScriptArgs&) { ObjectToValue(&host_, v); }, 0, {}, ObjectKindCode());
    g.RegisterMemberGetter(
        &kHostClass, "Name", [](Variant& v, TScriptArgs&) { v = Variant::FromString("host"); }, 0, {},
        pv::varString);
    const VarType one_int[] = {pv::varInteger};
    g.RegisterDirectMethod(&kHostClass, "Twice", &Twice, 1, one_int, pv::varInteger, 1);
    // The handler sets done only for the name Handled. For any other name, done is false.
    g.RegisterGetHandler([](TScriptAdapter&, std::string_view name, Variant& v, TScriptArgs&, bool& done) {
      done = name == "Handled";
      v = Variant::FromInteger(2);
    });
    AutomationClasses().Clear();
    // The automation class has one member, Next, with no arguments, and it returns 1. A script
    // reaches it through CreateOleObject.
    AutomationClasses().RegisterClass("Kestrum.Counter", [] {
      return TDispatchRef(pv::MakeRef<automation::DispatchTable>(std::vector<automation::DispatchMember>{
          {"Next", [](std::span<const Variant>) { return Variant::FromInteger(1); }, 0, nullptr, 0}}));
    });
    AllowedLibraries().Clear();
    AllowedLibraries().Allow("host.dll", "/opt/host/libhost.so");
    // The caller takes the place of the library call, so Ext(1) gives 4 in these runs.
    AllowedLibraries().SetCaller([](const TScriptExtFunction&, const std::string&, TScriptArgs&, Variant& r) {
      r = Variant::FromInteger(4);
    });
    // The unit is written into the temporary folder before the directory change, and a uses clause
    // later finds it by name.
    folder_.write("Other.pas", "unit Other; var X: integer; end.");
    // The directory in use before the test is saved so TearDown can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    GlobalAdapter()->ClearAllEntries();
    AutomationClasses().Clear();
    AllowedLibraries().Clear();
  }

  HostObject host_;
  testlib::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(OutsideReached, EveryPathBeyondTheTextIsNoted) {
  struct Case {
    const char* body;  // of main in a unit that declares `Ext` and may use `Other`
    bool reached;
  };
  const Case cases[] = {
      {"Result := 1 + 2", false},
      {"Result := integer('5') + Length", false},  // a local variable
      {"Result := Next", true},
      {"Result := Limit", true},
      {"Result := THost", true},
      {"Result := Host.Tag", true},
      {"Result := Host.Name", true},
      {"Result := Host.Twice(2)", true},
      {"Result := Handled", true},
      {"Result := Asked", true},
      {"Result := CreateOleObject('Kestrum.Counter').Next", true},
      {"Result := GetActiveOleObject('Kestrum.Counter')", true},  // fails, still reached
      {"Result := Ext(1)", true},
  };
  const std::string declarations =
      "unit U;\r\nfunction Ext(x: integer): integer; external 'host.dll' name 'ext';\r\n"
      "function main: variant;\r\nvar Length: integer;\r\nbegin\r\n";
  for (const Case& c : cases) {
    TScriptFm fm;
    // OnGetValue is set on each form, so the name Asked is answered by that form and not by the
    // global adapter.
    fm.OnGetValue = [](TScriptExpression&, const std::string& name, Variant& v, TScriptArgs&, bool& done) {
      done = name == "Asked";
      v = Variant::FromInteger(3);
    };
    fm.SetSourceText(declarations + c.body + "\r\nend;\r\nend.");
    // A failing run, such as GetActiveOleObject's, must still leave the flag set. The exception is
    // therefore swallowed, and only the flag is checked.
    try {
      fm.RunSource();
    } catch (const std::exception&) {
    }
    EXPECT_EQ(fm.OutsideReached, c.reached) << c.body;
  }

  // A used unit's text comes from a file; a compile notes it as much as a run.
  TScriptFm fm;
  fm.SetSourceText(
      "unit U;\r\nimplementation\r\nuses Other;\r\nfunction Decide: variant;\r\nbegin\r\nResult := 1"
      "\r\nend;\r\nend.");
  fm.CompileUnit();
  EXPECT_TRUE(fm.OutsideReached);
  // The next compile starts afresh.
  fm.SetSourceText("unit U;\r\nfunction Decide: variant;\r\nbegin\r\nResult := 1\r\nend;\r\nend.");
  fm.CompileUnit();
  // Calling Decide after the second compile leaves the flag false, because the body only assigns a
  // constant.
  EXPECT_EQ(testing::CallText(fm, "Decide"), "Integer 1");
  EXPECT_FALSE(fm.OutsideReached);
}

}  // namespace
}  // namespace interpreter
