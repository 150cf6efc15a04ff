// Automation objects as scripts reach them: the creators and the registry behind them, method
// calls, property reads and writes, a result only when one is wanted, and the refusals (unknown
// names, argument counts and kinds, the empty registry).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interpreter/automation.h"
#include "interpreter/automation/dispatch_table.h"
#include "platform/variant/conversion.h"
#include "platform/variant/errors.h"
#include "tests/interpreter/script_run.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;
using automation::DispatchMember;
using automation::DispatchTable;
using testing::MainUnit;
using testing::RunText;

// A sheet: cells by row and column, a Visible flag, Add and Quit. It notes every call: the member,
// the kind, each argument as "type:value", and whether a result was wanted.
class Sheet : public DispatchTable {
 public:
  explicit Sheet(std::vector<std::string>& log) : DispatchTable(Members()), log_(log) {}

  void Invoke(TDispId id, std::uint8_t call_kind, std::span<const Variant> args,
              std::span<const TDispId> named, Variant* result) override {
    std::string call = std::to_string(call_kind) + " " + std::to_string(id);
    for (const Variant& a : args) call += " " + pv::VarTypeAsText(a.Type()) + ":" + pv::ToString(a);
    if (result != nullptr) call += " wanted";
    log_.push_back(call);
    DispatchTable::Invoke(id, call_kind, args, named, result);
  }

 private:
  std::vector<DispatchMember> Members() {
    return {
        {"Cells", [this](std::span<const Variant> a) { return cells_[Key(a[0], a[1])]; }, 2,
         [this](std::span<const Variant> i, const Variant& v) { cells_[Key(i[0], i[1])] = v; }, 2},
        {"Visible", [this](std::span<const Variant>) { return Variant::FromBoolean(visible_); }, 0,
         [this](std::span<const Variant>, const Variant& v) { visible_ = pv::ToBoolean(v); }, 0},
        {"Add",
         [](std::span<const Variant> a) {
           return Variant::FromDouble(pv::ToDouble(a[0]) + pv::ToDouble(a[1]));
         },
         2, nullptr, 0},
        {"Sum",
         [](std::span<const Variant> a) {
           double sum = 0;
           for (const Variant& v : a) sum += pv::ToDouble(v);
           return Variant::FromDouble(sum);
         },
         -1, nullptr, 0},
        {"Quit", [](std::span<const Variant>) { return Variant::FromString("quit"); }, 0, nullptr, 0},
    };
  }
  static std::string Key(const Variant& row, const Variant& column) {
    return pv::ToString(row) + "," + pv::ToString(column);
  }

  std::vector<std::string>& log_;
  std::map<std::string, Variant> cells_;
  bool visible_ = false;
};

class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    AutomationClasses().Clear();
    AutomationClasses().RegisterClass("Kestrum.Sheet", [this] {
      ++created_;
      return TDispatchRef(pv::MakeRef<Sheet>(log_));
    });
  }
  void TearDown() override { AutomationClasses().Clear(); }

  std::string Run(const std::string& body) {
    log_.clear();
    return RunText(MainUnit("o := CreateOleObject('kestrum.sheet');\r\n" + body, "var o, x: variant;\r\n"));
  }

  std::vector<std::string> log_;
  int created_ = 0;
};

TEST_F(Automation, MembersAreCalledReadAndWritten) {
  // Property writes pass the indexes first and the new value last.
  EXPECT_EQ(Run("o.Cells(1, 2) := 'v'; o.Cells(2, 1) := 5; Result := o.Cells(1, 2)"), "String v");
  EXPECT_EQ(log_,
            (std::vector<std::string>{"4 1 Integer:1 Integer:2 String:v", "4 1 Integer:2 Integer:1 Integer:5",
                                      "3 1 Integer:1 Integer:2 wanted"}));
  EXPECT_EQ(Run("o.Visible := True; Result := o.Visible"), "Boolean True");
  EXPECT_EQ(log_, (std::vector<std::string>{"4 2 Boolean:True", "3 2 wanted"}));
  // Arguments pass as integer, double, Boolean or text.
  EXPECT_EQ(Run("x := 2; Result := o.Add(x, 0.5)"), "Double 2.5");
  EXPECT_EQ(Run("Result := o.Add(True, '3')"), "Double 2");
  EXPECT_EQ(log_, (std::vector<std::string>{"3 3 Boolean:True String:3 wanted"}));
  EXPECT_EQ(created_, 4);
}

TEST_F(Automation, AResultOnlyWhenItIsUsed) {
  EXPECT_EQ(Run("o.Quit"), "Empty");
  EXPECT_EQ(Run("x := o.Quit; Result := x"), "String quit");
  EXPECT_EQ(Run("if o.Visible then x := 1"), "Empty");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "3 2 wanted");
  // A call whose value nobody reads gives Null whatever the object answers.
  Run("o.Quit");
  EXPECT_EQ(log_, std::vector<std::string>{"3 5"});
}

TEST_F(Automation, RefusedCallsAreErrors201) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"Result := o.Foo", "Calling 'Foo' failed: 'Method 'Foo' not supported by OLE object'"},
      {"o.Foo := 1", "Calling 'Foo' failed: 'Method 'Foo' not supported by OLE object'"},
      {"Result := o.Add(1)", "Calling 'Add' failed: 'Invalid number of parameters'"},
      {"o.Add := 1", "Calling 'Add' failed: 'Member not found'"},
      {"Result := o.Add(o, 1)", "Calling 'Add' failed: 'Argument of type Dispatch not supported'"},
      {"Result := o.Add(tdatetime(2.5), 1)", "Calling 'Add' failed: 'Argument of type Date not supported'"},
  };
  for (const Case& c : cases) {
    const std::string outcome = Run(c.body);
    EXPECT_NE(outcome.find(c.message), std::string::npos) << c.body << ": " << outcome;
  }
  // The argument area holds 32 doubles: 33 are refused before the object is asked.
  std::string doubles = "0.5";
  for (int i = 1; i < 32; ++i) doubles += ", 0.5";
  EXPECT_EQ(Run("Result := o.Sum(" + doubles + ")"), "Double 16");
  const std::string outcome = Run("Result := o.Sum(" + doubles + ", 0.5)");
  EXPECT_NE(outcome.find("Calling 'Sum' failed: 'Too many arguments'"), std::string::npos) << outcome;
  EXPECT_TRUE(log_.empty());
}

TEST_F(Automation, CreatorsAnswerFromTheRegistry) {
  pv::Ref<Sheet> running = pv::MakeRef<Sheet>(log_);
  AutomationClasses().RegisterRunningObject("Kestrum.Running", TDispatchRef(running));
  const std::string decls = "var o: variant;\r\n";
  // A running object without a class to create: found, never created.
  EXPECT_EQ(RunText(MainUnit("o := GetOleObject('kestrum.running'); o.Visible := True; Result := o.Visible",
                             decls)),
            "Boolean True");
  EXPECT_EQ(RunText(MainUnit("Result := GetActiveOleObject('Kestrum.Running').Visible", decls)),
            "Boolean True");
  EXPECT_EQ(RunText(MainUnit("Result := CreateOleObject('Kestrum.Running')", decls)),
            "Automation class 'Kestrum.Running' is not registered");
  // A class without a running object: GetOleObject creates one.
  EXPECT_EQ(RunText(MainUnit("Result := GetOleObject('Kestrum.Sheet').Visible", decls)), "Boolean False");
  EXPECT_EQ(created_, 1);
  EXPECT_EQ(RunText(MainUnit("Result := GetActiveOleObject('Kestrum.Sheet')", decls)),
            "No running automation object of class 'Kestrum.Sheet'");

  // The empty registry: every creator fails and nothing is made.
  AutomationClasses().Clear();
  for (const char* creator : {"CreateOleObject", "GetActiveOleObject", "GetOleObject"}) {
    const std::string outcome =
        RunText(MainUnit(std::string("Result := ") + creator + "('Kestrum.Sheet')", decls));
    EXPECT_NE(outcome.find("'Kestrum.Sheet'"), std::string::npos) << creator << ": " << outcome;
  }
  EXPECT_EQ(created_, 1);
}

// Answers the ids of the names it is asked for, in the order asked.
struct NameRecorder : TDispatchObject {
  std::vector<std::u16string> asked;
  bool GetIDsOfNames(std::span<const std::u16string> names, std::span<TDispId> ids) override {
    asked.assign(names.begin(), names.end());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<TDispId>(i + 10);
    return names[0] != u"Unknown";
  }
  void Invoke(TDispId, std::uint8_t, std::span<const Variant>, std::span<const TDispId>, Variant*) override {}
};

TEST(DispatchNames, MemberFirstThenNamedArgumentsReversedWithinTheLimits) {
  NameRecorder object;
  const std::vector<std::string> names = {"Open", "File", "Mode\xE9"};
  EXPECT_EQ(DispatchNamesToIds(object, names), (std::vector<TDispId>{10, 11, 12}));
  EXPECT_EQ(object.asked, (std::vector<std::u16string>{u"Open", u"Mode\u00E9", u"File"}));

  const auto message = [&](const std::vector<std::string>& list) {
    try {
      DispatchNamesToIds(object, list);
    } catch (const EOleError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message({"Unknown"}), "Method 'Unknown' not supported by OLE object");
  // 64 names and 1024 characters with their terminators fit; one more of either does not.
  EXPECT_EQ(message(std::vector<std::string>(64, "N")), "");
  EXPECT_EQ(message(std::vector<std::string>(65, "N")), "Method 'N' not supported by OLE object");
  EXPECT_EQ(message({std::string(1023, 'L')}), "");
  EXPECT_EQ(message({std::string(1024, 'L')}),
            "Method '" + std::string(1024, 'L') + "' not supported by OLE object");
}

}  // namespace
}  // namespace interpreter
