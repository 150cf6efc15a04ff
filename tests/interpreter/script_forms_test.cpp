// Script forms without a display: naming a class, Create and the form file in both forms, the names
// inside a form's methods, events bound to script functions, Free, and the forms' end with their
// interpreter.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/form_events.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/script_form.h"
#include "interpreter/values.h"
#include "support/form_file.h"
#include "tools/pasrun/value_text.h"

namespace interpreter {
namespace {

// The unit every test runs, with BODY replaced by main's statements. Each handler adds a different
// amount to the global Clicks (Button1Click 1, OtherClick 100, DropClick 10, CloseClick 1000), so
// one sum tells which handlers ran and how often: two Button1 clicks give 2, and two OtherClick
// calls give 200.
const char* const kUnit =
    "unit Unit1;\r\n"
    "type\r\n"
    "  TForm1 = class(TForm)\r\n"
    "    Button1: TButton;\r\n"
    "    Count: integer;\r\n"
    "  private\r\n"
    "    procedure FormCreate(Sender: TObject);\r\n"
    "  end;\r\n"
    "var Clicks: integer;\r\n"
    "procedure TForm1.FormCreate(Sender: variant);\r\n"
    "begin\r\n"
    "  Caption := Caption + ' criado';\r\n"
    "end;\r\n"
    "procedure TForm1.Button1Click(Sender: variant);\r\n"
    "begin\r\n"
    "  Clicks := Clicks + 1;\r\n"
    "  Label1.Caption := Sender.Caption;\r\n"
    "end;\r\n"
    "procedure TForm1.OtherClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Clicks := Clicks + 100;\r\n"
    "end;\r\n"
    "procedure TForm1.FailingCreate(Sender: variant);\r\n"
    "begin\r\n"
    "  Caption := Missing;\r\n"
    "end;\r\n"
    "procedure TForm1.CloseClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Self.Free;\r\n"
    "  Clicks := Clicks + 1000;\r\n"
    "end;\r\n"
    "function TForm1.Describe(Extra: variant): variant;\r\n"
    "var Local: variant;\r\n"
    "begin\r\n"
    "  Count := Count + Extra;\r\n"
    "  Local := Self.Caption + '|' + Label1.Caption + '|' + Caption;\r\n"
    "  Result := Local;\r\n"
    "end;\r\n"
    "function main: variant;\r\n"
    "var F, G: variant;\r\n"
    "begin\r\n"
    "  BODY\r\n"
    "end;\r\n"
    "procedure TForm1.DropClick(Sender: variant);\r\n"
    "begin\r\n"
    "  Sender.Free;\r\n"
    "  Clicks := Clicks + 10;\r\n"
    "end;\r\n"
    "end.";

// The form file of Unit1: Form1 holds Label1 and Panel1, and Panel1 holds Button1 and Close1, four
// components in all. Its OnCreate runs FormCreate, which appends ' criado' to the caption, so a
// created form reads 'Pedido criado'.
const char* const kForm =
    "object Form1: TForm1\r\n"
    "  Left = 10\r\n"
    "  Caption = 'Pedido'\r\n"
    "  Color = clBtnFace\r\n"
    "  Font.Style = [fsBold]\r\n"
    "  OnCreate = FormCreate\r\n"
    "  object Label1: TLabel\r\n"
    "    Caption = 'Total'\r\n"
    "  end\r\n"
    "  object Panel1: TPanel\r\n"
    "    object Button1: TButton\r\n"
    "      Caption = '&OK'\r\n"
    "      OnClick = Button1Click\r\n"
    "    end\r\n"
    "    object Close1: TButton\r\n"
    "      OnClick = CloseClick\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Replaces the first BODY in kUnit; the 4 is the marker's length.
std::string UnitWith(const std::string& body) {
  std::string text = kUnit;
  text.replace(text.find("BODY"), 4, body);
  return text;
}

// An interpreter whose form files come from a table by unit name.
class Forms : public ::testing::Test {
 protected:
  // The adapter is global, so each test starts from an empty one with only TNotifyEvent
  // registered. The stream callback serves the unit's text from files_, and the exception handler
  // collects what form loading would show instead of displaying it.
  void SetUp() override {
    GlobalAdapter()->ClearAllEntries();
    RegisterNotifyEvent(*GlobalAdapter());
    files_["Unit1"] = kForm;
    fm_.OnCreateDfmStream = [this](TScriptFm&, const std::string& unit, std::unique_ptr<std::istream>& stream,
                                   bool& done) {
      const auto it = files_.find(unit);
      // An unknown unit leaves stream empty and done false, which Create reports as the unit's
      // form file not found.
      if (it == files_.end()) return;
      stream = std::make_unique<std::istringstream>(it->second);
      done = true;
    };
    SetFormExceptionHandler([this](const std::exception& e) { shown_.push_back(e.what()); });
  }
  // Unhooks the handler, which captures this fixture, and empties the adapter so no registration
  // reaches the next test.
  void TearDown() override {
    SetFormExceptionHandler(nullptr);
    GlobalAdapter()->ClearAllEntries();
  }

  // Every call runs on the one interpreter fm_, and each run starts over with none of the last
  // run's forms or globals. That is why Clicks reads 200 and then 0 in the events test rather than
  // adding up.
  std::string Run(const std::string& body) {
    fm_.SetSourceText(UnitWith(body));
    try {
      fm_.RunSource();
    } catch (const std::exception& e) {
      return e.what();
    }
    return pasrun::ValueText(fm_.ResultValue);
  }

  // Checks that exactly one form exists before handing it back.
  TScriptForm& OnlyForm() {
    EXPECT_EQ(fm_.Forms().size(), 1u);
    return *fm_.Forms().front();
  }

  std::map<std::string, std::string> files_;
  std::vector<std::string> shown_;
  TScriptFm fm_;
};

// Naming the class without Create makes a new form for each mention, with no interpreter and no
// components, so its Caption is empty.
TEST_F(Forms, NamingAClassGivesANewUnloadedFormEachTime) {
  EXPECT_EQ(Run("F := TForm1; G := TForm1; Result := F.Caption"), "String ");
  ASSERT_EQ(fm_.Forms().size(), 2u);
  for (const auto& form : fm_.Forms()) {
    EXPECT_EQ(form->ClassName, "TForm1");
    EXPECT_EQ(form->Interpreter, nullptr);
    EXPECT_TRUE(form->Components().empty());
  }
  EXPECT_TRUE(fm_.OutsideReached);
}

TEST_F(Forms, CreateLoadsTheFormFileOfTheUnit) {
  EXPECT_EQ(Run("F := TForm1.Create(nil); Result := F.Caption + '|' + F.Label1.Caption"),
            "String Pedido criado|Total");
  TScriptForm& form = OnlyForm();
  EXPECT_EQ(form.Name, "Form1");
  EXPECT_EQ(form.UnitName, "Unit1");
  EXPECT_EQ(form.Interpreter, &fm_);
  EXPECT_EQ(fm_.CurrentScriptForm(), &form);
  ASSERT_EQ(form.Components().size(), 4u);
  // FindComponent matched 'button1' to Button1, and the button's parent is the panel it was placed
  // in, not the form.
  EXPECT_EQ(form.FindComponent("button1")->Parent, form.FindComponent("Panel1"));
  // Loaded forms are made invisible; the class's fields became the form's variables.
  EXPECT_EQ(form.Stored("Visible")->Ordinal, 0);
  EXPECT_NE(form.Variables.FindVariable({}, "Count"), nullptr);

  // Without a form file: error 58 with the unit's name.
  files_.clear();
  // Both the missing entry here and the missing callback below give the same message naming the
  // unit.
  EXPECT_EQ(Run("F := TForm1.Create(nil)"), "Error in unit 'Unit1' on line 43 : DFM 'Unit1' not found");
  fm_.OnCreateDfmStream = nullptr;
  EXPECT_EQ(Run("TForm1.Create(nil)"), "Error in unit 'Unit1' on line 43 : DFM 'Unit1' not found");
}

// The components of a form with the values a script reads, one line each.
std::string Described(const TScriptForm& form) {
  std::string out;
  std::vector<const TScriptComponent*> all = {&form};
  for (const auto& c : form.Components()) all.push_back(c.get());
  for (const TScriptComponent* c : all) {
    out += std::string(c->ClassInfo()->Name) + " " + c->Name + " in " + (c->Parent ? c->Parent->Name : "-");
    for (const char* name : {"Caption", "Left", "Color", "Font.Style", "Visible"}) {
      const PropertyValue* v = c->Stored(name);
      // Text and Ordinal are joined, so the form's caption prints as 'Pedido criado0' and Left,
      // which has no text, as 'Left=10'.
      if (v != nullptr) out += std::string(" ") + name + "=" + v->Text + std::to_string(v->Ordinal);
    }
    out += "\n";
  }
  return out;
}

TEST_F(Forms, TheTextFormAndTheBinaryFormLoadTheSameTree) {
  Run("F := TForm1.Create(nil)");
  const std::string from_text = Described(OnlyForm());
  // readComponentText parses the text form and writeFormResource writes it back as a binary form
  // file; loading that file must give the same tree and values.
  files_["Unit1"] = support::stream::writeFormResource(support::stream::readComponentText(kForm));
  Run("F := TForm1.Create(nil)");
  EXPECT_EQ(Described(OnlyForm()), from_text);
  // clBtnFace and [fsBold] load as the ordinals shown here in both forms of the file.
  EXPECT_NE(from_text.find("TScriptForm Form1 in - Caption=Pedido criado0 Left=10 Color=-2147483633"),
            std::string::npos)
      << from_text;
  EXPECT_NE(from_text.find("Font.Style=1"), std::string::npos);
}

TEST_F(Forms, NamesInsideAFormMethod) {
  // Self, a component, a field of the class, the form's own property, a local and a parameter.
  EXPECT_EQ(Run("F := TForm1.Create(nil); F.Describe(2); Result := F.Describe(3)"),
            "String Pedido criado|Total|Pedido criado");
  // Count starts at 0 and the two calls add 2 and 3, giving 5; Self.Caption, Caption and
  // Label1.Caption all resolve inside the method.
  EXPECT_EQ(OnlyForm().Variables.FindVariable({}, "Count")->Value.RawInteger(), 5);
  // Through a reference to the form: its fields and properties, read and written.
  EXPECT_EQ(Run("F := TForm1.Create(nil); F.Count := 7; F.Caption := 'novo'; Result := F.Count + 1"),
            "Integer 8");
  EXPECT_EQ(OnlyForm().Stored("Caption")->Text, "novo");
}

TEST_F(Forms, EventsRunTheirScriptFunctionsAsMethodsOfTheForm) {
  Run("F := TForm1.Create(nil)");
  TScriptForm& form = OnlyForm();
  TScriptComponent& button = *form.FindComponent("Button1");
  // Each Fire runs Button1Click as a method of the form: Clicks goes up by one and Label1 takes
  // the sender's caption '&OK'.
  button.Fire("OnClick");
  button.Fire("OnClick");
  EXPECT_EQ(form.FindComponent("Label1")->Stored("Caption")->Text, "&OK");
  Variant clicks;
  TScriptArgs args;
  ASSERT_TRUE(fm_.GetIdentifierValue("Clicks", clicks, args));
  EXPECT_EQ(clicks.RawInteger(), 2);

  // Assigning a function to an event property binds it; nil unbinds it.
  EXPECT_EQ(Run("F := TForm1.Create(nil); F.Button1.OnClick := OtherClick; F.Label1.OnClick := OtherClick"),
            "Empty");
  // main sets no Result, hence 'Empty'; firing both bound controls runs OtherClick twice, at 100
  // each.
  TScriptForm& again = OnlyForm();
  again.FindComponent("Button1")->Fire("OnClick");
  again.FindComponent("Label1")->Fire("OnClick");
  ASSERT_TRUE(fm_.GetIdentifierValue("Clicks", clicks, args));
  EXPECT_EQ(clicks.RawInteger(), 200);
  // Assigning nil unbinds the event, so the fire runs nothing and the fresh run's Clicks stays 0.
  Run("F := TForm1.Create(nil); F.Button1.OnClick := nil");
  OnlyForm().FindComponent("Button1")->Fire("OnClick");
  ASSERT_TRUE(fm_.GetIdentifierValue("Clicks", clicks, args));
  EXPECT_EQ(clicks.RawInteger(), 0);
}

TEST_F(Forms, EventTypesMustBeRegistered) {
  // OnClose needs TCloseEvent, which SetUp never registers.
  files_["Unit1"] = "object Form1: TForm1\r\n  OnClose = FormCreate\r\nend\r\n";
  EXPECT_EQ(Run("TForm1.Create(nil)"),
            "Error in unit 'Unit1' on line 43 : Event 'TCloseEvent' not registered");
  // Emptying the adapter also removes SetUp's TNotifyEvent, so even kForm's OnCreate and OnClick
  // cannot bind.
  GlobalAdapter()->ClearAllEntries();
  files_["Unit1"] = kForm;
  EXPECT_EQ(Run("TForm1.Create(nil)"),
            "Error in unit 'Unit1' on line 43 : Event 'TNotifyEvent' not registered");
}

TEST_F(Forms, AnOnCreateFailureIsShownAndLoadingGoesOn) {
  files_["Unit1"] = "object Form1: TForm1\r\n  Visible = True\r\n  OnCreate = FailingCreate\r\nend\r\n";
  // FailingCreate's error goes to the handler rather than out of Create. Visible reads False even
  // though the file sets True, because loaded forms are made invisible.
  EXPECT_EQ(Run("F := TForm1.Create(nil); Result := F.Visible"), "Boolean False");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("Undeclared Identifier 'Missing'"), std::string::npos) << shown_[0];

  // A handler that frees its form: Create still ends, with a value whose form is gone.
  shown_.clear();
  files_["Unit1"] = "object Form1: TForm1\r\n  Visible = True\r\n  OnCreate = CloseClick\r\nend\r\n";
  // CloseClick frees the form and still adds 1000; nothing is shown and no form is left.
  EXPECT_EQ(Run("F := TForm1.Create(nil); Result := Clicks"), "Integer 1000");
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(fm_.Forms().empty());
}

TEST_F(Forms, FormFilesTheReaderRefuses) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"TPF0", "Invalid stream format"},
      {"object Form1: TForm1\r\n  object X: TGrid\r\n  end\r\nend\r\n", "Class TGrid not found"},
      {"object Form1: TForm1\r\n  Wings = 2\r\nend\r\n",
       "Error reading Form1.Wings: Property Wings does not exist"},
      {"object Form1: TForm1\r\n  Left = 'x'\r\nend\r\n", "Error reading Form1.Left: Invalid property value"},
      {"object Form1: TForm1\r\n  Align = alSideways\r\nend\r\n",
       "Error reading Form1.Align: Invalid property value"},
      {"object Form1: TForm1\r\n  object A: TLabel\r\n  end\r\n  object A: TEdit\r\n  end\r\nend\r\n",
       "A component named A already exists"},
  };
  // Reader errors come out of Run bare, without the unit and line prefix that script errors carry.
  for (const Case& c : cases) {
    files_["Unit1"] = c.file;
    EXPECT_EQ(Run("TForm1.Create(nil)"), c.message) << c.file;
  }
}

TEST_F(Forms, FreeAndTheEndOfTheInterpreterFreeForms) {
  // G still holds the freed form, so reading through it fails, and the interpreter no longer lists
  // the form.
  EXPECT_EQ(Run("F := TForm1.Create(nil); G := F; F.Free; Result := G.Caption"),
            "Error in unit 'Unit1' on line 42 : Record, object or class type required");
  EXPECT_TRUE(fm_.Forms().empty());
  // A form that frees itself in its handler: the handler ends without it.
  Run("F := TForm1.Create(nil)");
  OnlyForm().FindComponent("Close1")->Fire("OnClick");
  EXPECT_TRUE(fm_.Forms().empty());
  // Owned forms go with their owner; the rest with the interpreter.
  EXPECT_EQ(Run("F := TForm1.Create(nil); G := TForm1.Create(F); F.Free; Result := 1"), "Integer 1");
  EXPECT_TRUE(fm_.Forms().empty());
  // A form cannot own itself.
  EXPECT_EQ(Run("F := TForm1; F.Create(F); Result := F.Caption"), "String Pedido criado");
  EXPECT_EQ(OnlyForm().OwnerForm, nullptr);

  Variant kept;
  {
    // A second interpreter sharing the fixture's form files, to see what a value kept outside it
    // refers to.
    TScriptFm fm;
    fm.OnCreateDfmStream = fm_.OnCreateDfmStream;
    fm.SetSourceText(UnitWith("Result := TForm1.Create(nil)"));
    fm.RunSource();
    kept = fm.ResultValue;
    ASSERT_NE(ObjectOfValue(kept), nullptr);
    // A new run starts without the forms of the last one.
    fm.RunSource();
    // The second run dropped the first run's form, so the kept value no longer refers to an
    // object.
    EXPECT_EQ(ObjectOfValue(kept), nullptr);
    kept = fm.ResultValue;
  }
  // Destroying the interpreter ends the forms of its last run too.
  EXPECT_EQ(ObjectOfValue(kept), nullptr);
}

// The names of the components a form still owns, in their order.
std::string ComponentNames(const TScriptForm& form) {
  std::string names;
  // Names are joined by single spaces, in the order the form holds them.
  for (const auto& c : form.Components()) names += (names.empty() ? "" : " ") + c->Name;
  return names;
}

TEST_F(Forms, AFreedControlLeavesItsFormAndEveryLaterUseIsAnError) {
  const char* const freed = "Record, object or class type required";
  struct Case {
    const char* body;
    const char* outcome;
    const char* left;  // the form's components afterwards
  };
  // Each case frees a control in one way, then gives the expected outcome and the components left.
  // Freeing Panel1 removes Button1 and Close1 with it, leaving 'Label1', while freeing Button1
  // leaves the panel in place.
  const Case cases[] = {
      {"F := TForm1.Create(nil); Result := F.Label1.Free", "Null", "Panel1 Button1 Close1"},
      {"F := TForm1.Create(nil); F.Label1.Free; Result := F.Caption", "String Pedido criado",
       "Panel1 Button1 Close1"},
      // Its name is no longer the form's.
      {"F := TForm1.Create(nil); F.Label1.Free; Result := F.Label1", "Undeclared Identifier 'Label1'",
       "Panel1 Button1 Close1"},
      {"F := TForm1.Create(nil); G := F.Label1; G.Free; Result := G.Caption", freed, "Panel1 Button1 Close1"},
      {"F := TForm1.Create(nil); G := F.Label1; F.Label1.Free; G.Caption := 'x'", freed,
       "Panel1 Button1 Close1"},
      {"F := TForm1.Create(nil); G := F.Label1; G.Free; G.Free", freed, "Panel1 Button1 Close1"},
      // A panel takes the controls placed in it along.
      {"F := TForm1.Create(nil); G := F.Button1; F.Panel1.Free; Result := G.Caption", freed, "Label1"},
      {"F := TForm1.Create(nil); F.Button1.Free; Result := F.Panel1.Caption", "String ",
       "Label1 Panel1 Close1"},
  };
  for (const Case& c : cases) {
    const std::string outcome = Run(c.body);
    // Uses find rather than equality, since script errors carry the unit and line before the
    // message.
    EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.body << ": " << outcome;
    EXPECT_EQ(ComponentNames(OnlyForm()), c.left) << c.body;
  }

  // A handler that frees the control that fired: the handler ends without it.
  Run("F := TForm1.Create(nil); F.Button1.OnClick := DropClick");
  // DropClick frees its sender, then still adds 10 to Clicks.
  OnlyForm().FindComponent("Button1")->Fire("OnClick");
  EXPECT_EQ(ComponentNames(OnlyForm()), "Label1 Panel1 Close1");
  Variant clicks;
  TScriptArgs args;
  ASSERT_TRUE(fm_.GetIdentifierValue("Clicks", clicks, args));
  EXPECT_EQ(clicks.RawInteger(), 10);
}

}  // namespace
}  // namespace interpreter
