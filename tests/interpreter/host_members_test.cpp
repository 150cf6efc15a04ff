// Members of host objects as scripts reach them: published properties of every kind, member
// getters of the most derived class, direct methods and their checks, interfaces, the default
// indexed property, and "Free" with every later use of the freed object.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interpreter/object_handles.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/values.h"
#include "platform/variant/conversion.h"
#include "platform/variant/var_types.h"
#include "tests/interpreter/script_run.h"

namespace interpreter {
namespace {

namespace pv = platform::variant;
using testing::MainUnit;
using testing::RunText;

// Two distinct ids: Service supports only kNamedId, so an entry registered under kOtherId never
// matches it.
constexpr TGuid kNamedId{1, 2, 3};
constexpr TGuid kOtherId{9, 9, 9};

// An object behind an interface property; it provides kNamedId only.
struct Service : TScriptInterface {
  bool Supports(const TGuid& id) const override { return id == kNamedId; }
};

class Widget;
// W casts with static_cast and no check, so callers must pass only objects made as Widget.
Widget& W(ScriptObject& o);
const Widget& W(const ScriptObject& o);

// The host's widgets. The host makes them for scripts, which may free them.
class Widget : public ScriptObject {
 public:
  static const ScriptClassInfo kClass;
  // owner is the vector that holds this widget. cls lets one C++ type answer as TWidget, TButton
  // or TLabel.
  explicit Widget(std::vector<std::unique_ptr<Widget>>& owner, const ScriptClassInfo* cls = &kClass)
      : owner_(owner), class_(cls) {}
  const ScriptClassInfo* ClassInfo() const override { return class_; }
  // Frees only a widget found in its owner vector. Erasing the unique_ptr destroys this object, so
  // the loop returns at once and touches no member afterwards. A widget outside the vector is left
  // alive, and false is returned.
  bool FreeByScript() override {
    for (auto it = owner_.begin(); it != owner_.end(); ++it) {
      if (it->get() == this) {
        owner_.erase(it);  // deletes this
        return true;
      }
    }
    return false;
  }

  // accel starts at 'A'. tag backs both Tag and Big, and accel backs both Accel and WideAccel.
  std::int64_t tag = 0, enabled = 0, align = 0, accel = 'A', anchors = 0;
  double width = 0;
  std::string caption = "caption", hint = "hint", name = "name";
  // The parent by its handle: a parent freed meanwhile is found gone, not read from freed memory.
  std::uint64_t parent = 0;
  pv::Ref<pv::SharedPayload> service;

 private:
  std::vector<std::unique_ptr<Widget>>& owner_;
  const ScriptClassInfo* class_;
};

Widget& W(ScriptObject& o) {
  return static_cast<Widget&>(o);
}
const Widget& W(const ScriptObject& o) {
  return static_cast<const Widget&>(o);
}

// Each instantiation binds one field through a pointer to member, so every table entry names its
// field at compile time.
template <std::int64_t Widget::*Field>
PropertyValue GetOrdinal(const ScriptObject& o, const PublishedProperty&) {
  PropertyValue v;
  v.Ordinal = W(o).*Field;
  return v;
}
template <std::int64_t Widget::*Field>
void SetOrdinal(ScriptObject& o, const PublishedProperty&, const PropertyValue& v) {
  W(o).*Field = v.Ordinal;
}
template <std::string Widget::*Field>
PropertyValue GetText(const ScriptObject& o, const PublishedProperty&) {
  PropertyValue v;
  v.Text = W(o).*Field;
  return v;
}
template <std::string Widget::*Field>
void SetText(ScriptObject& o, const PublishedProperty&, const PropertyValue& v) {
  W(o).*Field = v.Text;
}

// Name has no setter, so writing it fails. Big and OnClick have accessors, yet the tests find
// neither reachable from a script.
const PublishedProperty kWidgetProperties[] = {
    {"Tag", PropertyKind::Integer, "Integer", &GetOrdinal<&Widget::tag>, &SetOrdinal<&Widget::tag>},
    {"Enabled", PropertyKind::Enumeration, "Boolean", &GetOrdinal<&Widget::enabled>,
     &SetOrdinal<&Widget::enabled>},
    {"Align", PropertyKind::Enumeration, "TAlign", &GetOrdinal<&Widget::align>, &SetOrdinal<&Widget::align>},
    {"Accel", PropertyKind::Char, "Char", &GetOrdinal<&Widget::accel>, &SetOrdinal<&Widget::accel>},
    {"WideAccel", PropertyKind::WideChar, "WideChar", &GetOrdinal<&Widget::accel>,
     &SetOrdinal<&Widget::accel>},
    {"Width", PropertyKind::Float, "Double",
     [](const ScriptObject& o, const PublishedProperty&) {
       PropertyValue v;
       v.Float = W(o).width;
       return v;
     },
     [](ScriptObject& o, const PublishedProperty&, const PropertyValue& v) { W(o).width = v.Float; }},
    {"Caption", PropertyKind::LongString, "string", &GetText<&Widget::caption>, &SetText<&Widget::caption>},
    {"Hint", PropertyKind::ShortString, "ShortString", &GetText<&Widget::hint>, &SetText<&Widget::hint>},
    {"Name", PropertyKind::WideString, "WideString", &GetText<&Widget::name>, nullptr},
    {"Anchors", PropertyKind::Set, "TAnchors", &GetOrdinal<&Widget::anchors>, &SetOrdinal<&Widget::anchors>},
    {"Parent", PropertyKind::Class, "TWidget",
     [](const ScriptObject& o, const PublishedProperty&) {
       PropertyValue v;
       // The handle is resolved on every read, so a parent freed meanwhile reads as nil, and a
       // member read on it is undeclared.
       v.Object = ObjectOfHandle(W(o).parent);
       return v;
     },
     [](ScriptObject& o, const PublishedProperty&, const PropertyValue& v) {
       W(o).parent = HandleOfObject(v.Object);
     }},
    {"Service", PropertyKind::Interface, "IService",
     [](const ScriptObject& o, const PublishedProperty&) {
       PropertyValue v;
       v.Interface = W(o).service;
       return v;
     },
     [](ScriptObject& o, const PublishedProperty&, const PropertyValue& v) { W(o).service = v.Interface; }},
    {"Big", PropertyKind::Int64, "Int64", &GetOrdinal<&Widget::tag>, &SetOrdinal<&Widget::tag>},
    {"OnClick", PropertyKind::Method, "TNotifyEvent",
     [](const ScriptObject&, const PublishedProperty&) { return PropertyValue(); },
     [](ScriptObject&, const PublishedProperty&, const PropertyValue&) {}},
};
// TWidget has no ancestor; TButton and TLabel name it as theirs.
const ScriptClassInfo Widget::kClass{"TWidget", nullptr, kWidgetProperties};

// A descendant that publishes a Caption of its own.
const PublishedProperty kButtonProperties[] = {
    {"Caption", PropertyKind::LongString, "string",
     [](const ScriptObject& o, const PublishedProperty&) {
       PropertyValue v;
       // The 'button ' prefix shows which class's Caption answered. With no setter, Caption stays
       // read-only on buttons.
       v.Text = "button " + W(o).caption;
       return v;
     },
     nullptr},
};
const ScriptClassInfo kButtonClass{"TButton", &Widget::kClass, kButtonProperties};
// TLabel publishes nothing of its own, so every lookup on it falls through to TWidget.
const ScriptClassInfo kLabelClass{"TLabel", &Widget::kClass};

// Counts the runs of Sum; it is reset for each case to prove that a rejected call never reached
// the host.
int direct_calls = 0;

// The host: registrations in the global registry, which every interpreter consults, and the
// widgets it made. Everything goes when the test ends.
class HostMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    TScriptAdapter& g = *GlobalAdapter();
    g.ClearAllEntries();
    direct_calls = 0;
    // Makes one factory per class. Each widget is owned by widgets_ and lives until the script
    // frees it or the fixture ends.
    auto maker = [this](const ScriptClassInfo* cls) {
      return [this, cls](Variant& v, TScriptArgs&) {
        widgets_.push_back(std::make_unique<Widget>(widgets_, cls));
        ObjectToValue(widgets_.back().get(), v);
      };
    };
    g.RegisterFunction("", "NewWidget", maker(&Widget::kClass), 0, {}, ObjectKindCode());
    g.RegisterFunction("", "NewButton", maker(&kButtonClass), 0, {}, ObjectKindCode());
    g.RegisterFunction("", "NewLabel", maker(&kLabelClass), 0, {}, ObjectKindCode());
    g.RegisterFunction(
        "", "NewService", [](Variant& v, TScriptArgs&) { v = Variant::FromUnknown(pv::MakeRef<Service>()); },
        0, {}, pv::varUnknown);
    // Lets scripts name TWidget as a class reference.
    g.RegisterClassReference("", &Widget::kClass, "TWidget");
  }
  void TearDown() override { GlobalAdapter()->ClearAllEntries(); }

  std::string Run(const std::string& body, const std::string& decls = "var w, x: variant;\r\n") {
    return RunText(MainUnit(body, decls));
  }

  std::vector<std::unique_ptr<Widget>> widgets_;
};

TEST_F(HostMembers, PublishedPropertiesReadAndWriteByKind) {
  struct Case {
    const char* body;
    const char* expected;
  };
  // Values convert by kind. For example, '42', Null and True give 42, 0 and 1; Accel keeps the
  // first character of 'xyz'; WideAccel := 66 converts 66 to the text '66' and stores its first
  // character, '6'; Anchors := 5 sets bits 0 and 2, giving [0, 2]; and set comparison ignores
  // order.
  const Case cases[] = {
      {"w.Tag := '42'; Result := w.Tag", "Integer 42"},
      {"w.Tag := Null; Result := w.Tag", "Integer 0"},
      {"w.Tag := True; Result := w.Tag", "Integer 1"},
      {"Result := w.Enabled", "Boolean False"},
      {"w.Enabled := True; Result := w.Enabled", "Boolean True"},
      {"w.Align := 3; Result := w.Align", "Integer 3"},
      {"w.Accel := 'xyz'; Result := w.Accel", "String x"},
      {"w.WideAccel := 66; Result := w.Accel", "String 6"},
      {"w.Width := 2.5; Result := w.Width", "Double 2.5"},
      {"w.Caption := 7; Result := w.Caption", "String 7"},
      {"Result := w.Hint + w.Name", "String hintname"},
      {"w.Anchors := [0, 3]; Result := w.Anchors = [3, 0]", "Boolean True"},
      {"w.Anchors := 5; Result := w.Anchors = [0, 2]", "Boolean True"},
      {"x := NewWidget; x.Caption := 'parent'; w.Parent := x; Result := w.Parent.Caption", "String parent"},
      // A published property is read whole, and the caller indexes what it gives.
      {"Result := w.Caption[2]", "String a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(std::string("w := NewWidget;\r\n") + c.body), c.expected) << c.body;

  // A read-only property, an event, a 64-bit integer and an unknown name are no members here.
  for (const char* body : {"w.Name := 'x'", "Result := w.OnClick", "Result := w.Big", "Result := w.Missing"})
    EXPECT_NE(Run(std::string("w := NewWidget;\r\n") + body).find("Undeclared Identifier"), std::string::npos)
        << body;
  // An empty text has no first character; nil writes no object; a value that is no object cannot
  // become one.
  EXPECT_EQ(Run("w := NewWidget; w.Accel := ''; w.Parent := w; w.Parent := nil"), "Empty");
  // Every Run adds a widget and nothing frees them, so back() is the widget from the run just
  // above.
  EXPECT_EQ(widgets_.back()->accel, 0);
  EXPECT_EQ(widgets_.back()->parent, 0u);
  EXPECT_NE(Run("w := NewWidget; w.Parent := 5").find("Could not convert"), std::string::npos);
}

TEST_F(HostMembers, TheMostDerivedClassAnswers) {
  TScriptAdapter& g = *GlobalAdapter();
  auto getter = [](const char* text) {
    return [text](Variant& v, TScriptArgs&) { v = Variant::FromString(text); };
  };
  g.RegisterMemberGetter(&Widget::kClass, "Kind", getter("widget"), 0, {}, pv::varString);
  g.RegisterMemberGetter(&kButtonClass, "Kind", getter("button"), 0, {}, pv::varString);
  // TButton has its own Kind entry, which wins. TLabel has none, so its lookup walks up to
  // TWidget's entry.
  EXPECT_EQ(Run("Result := NewButton.Kind + ' ' + NewLabel.Kind + ' ' + NewWidget.Kind"),
            "String button widget widget");
  // A published property of a descendant hides its ancestor's.
  EXPECT_EQ(Run("w := NewButton; w.Tag := 1; Result := w.Caption"), "String button caption");
  // A class reference fits only the entry of exactly its class.
  g.RegisterMemberGetter(&Widget::kClass, "Version", getter("1"), 0, {}, pv::varString);
  EXPECT_EQ(Run("Result := TWidget.Version"), "String 1");
}

std::uint64_t Sum(ScriptObject* self, std::span<const std::uint64_t> a) {
  ++direct_calls;
  // With Tag 10, w.Sum(2, 3) gives 10 + 2 + 3 = 15.
  return static_cast<std::uint64_t>(W(*self).tag) + a[0] + a[1];
}

TEST_F(HostMembers, DirectMethodsAreCheckedBeforeTheyRun) {
  TScriptAdapter& g = *GlobalAdapter();
  const VarType two_ints[] = {pv::varInteger, pv::varInteger};
  const VarType int_and_double[] = {pv::varInteger, pv::varDouble};
  // The trailing 1 is the calling convention these cases accept; SumStd, registered with 0, is
  // rejected before it runs.
  g.RegisterDirectMethod(&Widget::kClass, "Sum", &Sum, 2, two_ints, pv::varInteger, 1);
  g.RegisterDirectMethod(&Widget::kClass, "SumFloat", &Sum, 2, two_ints, pv::varDouble, 1);
  g.RegisterDirectMethod(&Widget::kClass, "SumStd", &Sum, 2, two_ints, pv::varInteger, 0);
  g.RegisterDirectMethod(&Widget::kClass, "SumMixed", &Sum, 2, int_and_double, pv::varInteger, 1);
  g.RegisterDirectMethod(&Widget::kClass, "Low", &Sum, 2, two_ints, pv::varSmallint, 1);
  struct Case {
    const char* call;
    const char* expected;
    int calls;
  };
  // Low: 10 + 65535 + 1 = 65546, cut to a smallint result, gives 65546 - 65536 = 10. A double
  // result, a double argument, the other convention or a missing argument are all refused before
  // Sum runs, so calls stays at 0.
  const Case cases[] = {
      {"w.Sum(2, 3)", "Integer 15", 1},
      {"w.Low(65535, 1)", "Integer 10", 1},
      {"w.SumFloat(2, 3)", "Invalid type of result in call to function 'SumFloat'", 0},
      {"w.SumStd(2, 3)", "Invalid calling convention for function 'SumStd'", 0},
      {"w.SumMixed(2, 3)", "Invalid type of argument in call to function 'SumMixed'", 0},
      {"w.Sum(2)", "Not enough parameters", 0},
  };
  for (const Case& c : cases) {
    direct_calls = 0;
    const std::string outcome = Run(std::string("w := NewWidget; w.Tag := 10; Result := ") + c.call);
    EXPECT_NE(outcome.find(c.expected), std::string::npos) << c.call << ": " << outcome;
    EXPECT_EQ(direct_calls, c.calls) << c.call;
  }
}

TEST_F(HostMembers, InterfaceMembersNeedTheInterface) {
  TScriptAdapter& g = *GlobalAdapter();
  auto getter = [](const char* text) {
    return [text](Variant& v, TScriptArgs&) { v = Variant::FromString(text); };
  };
  // Getters are keyed by interface id. Title exists under both ids, and Service supports only
  // kNamedId, so it answers 'named'. Code exists only under kOtherId, so it is undeclared for
  // Service.
  g.RegisterInterfaceGetter(kOtherId, "Title", getter("other"), 0, {}, pv::varString, nullptr);
  g.RegisterInterfaceGetter(kNamedId, "Title", getter("named"), 0, {}, pv::varString, nullptr);
  g.RegisterInterfaceGetter(kOtherId, "Code", getter("other"), 0, {}, pv::varString, nullptr);
  EXPECT_EQ(Run("w := NewWidget; w.Service := NewService; Result := w.Service.Title"), "String named");
  EXPECT_NE(Run("Result := NewService.Code").find("Undeclared Identifier 'Code'"), std::string::npos);
}

TEST_F(HostMembers, DefaultIndexedPropertyServesBrackets) {
  TScriptAdapter& g = *GlobalAdapter();
  std::vector<std::string> written;
  const VarType one_int[] = {pv::varInteger};
  g.RegisterDefaultIndexedGetter(
      &Widget::kClass,
      [](Variant& v, TScriptArgs& args) {
        // The index reaches the getter in ArgValues and the object in TargetObject: w[2] gives
        // 'caption 2'.
        v = Variant::FromString(W(*static_cast<ScriptObject*>(args.TargetObject)).caption + " " +
                                pv::ToString(args.ArgValues[0]));
      },
      1, one_int, pv::varString);
  g.RegisterDefaultIndexedSetter(
      &Widget::kClass,
      [&](Variant& v, TScriptArgs& args) {
        // The setter receives the assigned value in v, so w[3] := 'x' records '3=x'.
        written.push_back(pv::ToString(args.ArgValues[0]) + "=" + pv::ToString(v));
      },
      1, one_int);
  EXPECT_EQ(Run("w := NewWidget; w[3] := 'x'; Result := w[2]"), "String caption 2");
  EXPECT_EQ(written, std::vector<std::string>{"3=x"});
  // Registered with one index, so two indexes are refused.
  EXPECT_NE(Run("w := NewWidget; Result := w[1, 2]").find("Too many actual parameters"), std::string::npos);
}

TEST_F(HostMembers, FreeEndsTheObjectAndEveryLaterUseIsAnError) {
  const std::string freed = "Record, object or class type required";
  struct Case {
    const char* body;
    const char* expected;
  };
  // After Free, every use of the object fails, while the variables still compare equal. FreeIt
  // frees the object in the middle of an assignment to its member or an index into its member.
  const Case cases[] = {
      {"Result := w.Free", "Null"},
      {"x := w; w.Free; Result := x = w", "Boolean True"},  // the values stay as they were
      {"x := w; w.Free; Result := x.Tag", freed.c_str()},
      {"x := w; w.Free; x.Tag := 1", freed.c_str()},
      {"w.Free; w.Free", freed.c_str()},
      {"w.Free; Result := w[1]", freed.c_str()},
      // A host that keeps the parent by its handle gives nil once it is freed.
      {"x := NewWidget; x.Parent := w; w.Free; Result := x.Parent.Tag", "Undeclared Identifier 'Tag'"},
      {"x := NewWidget; w.Free; x.Parent := w", freed.c_str()},
      // The object is freed while its member is being assigned or called.
      {"w.Tag := FreeIt(w)", freed.c_str()},
      {"Result := w.Caption[FreeIt(w)]", freed.c_str()},
  };
  const std::string decls = "var w, x: variant;\r\n";
  for (const Case& c : cases) {
    // Each case gets a unit that declares FreeIt before main, with w already holding a fresh
    // widget.
    const std::string unit =
        "unit U;\r\nfunction FreeIt(o: variant): integer;\r\nbegin\r\no.Free;\r\nResult := 1;\r\n"
        "end;\r\nfunction main: variant;\r\n" +
        decls + "begin\r\nw := NewWidget;\r\n" + c.body + "\r\nend;\r\nend.";
    const std::string outcome = RunText(unit);
    EXPECT_NE(outcome.find(c.expected), std::string::npos) << c.body << ": " << outcome;
  }
}

TEST_F(HostMembers, FreeLeavesWhatScriptsMayNotFree) {
  // A widget its host keeps, a unit reached by its name, a class reference.
  Widget kept(widgets_);
  GlobalAdapter()->RegisterFunction(
      "", "KeptWidget", [&](Variant& v, TScriptArgs&) { ObjectToValue(&kept, v); }, 0, {}, ObjectKindCode());
  for (const char* body : {"KeptWidget.Free", "U.Free", "TWidget.Free"})
    EXPECT_NE(Run(body).find("Undeclared Identifier 'Free'"), std::string::npos) << body;
  // The refused Free leaves the widget fully usable.
  EXPECT_EQ(Run("x := KeptWidget; x.Tag := 5; Result := x.Tag"), "Integer 5");
}

}  // namespace
}  // namespace interpreter
