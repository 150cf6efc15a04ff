// Units and programs: compiling, calling by name, running a source on each of its paths, used units
// and where their text comes from, external declarations, and the form files of TScriptFm.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "interpreter/function_desc.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_error.h"
#include "interpreter/script_fm.h"
#include "tests/interpreter/script_run.h"
#include "tests/testlib/temp_folder.h"
#include "tools/pasrun/value_text.h"

namespace interpreter::testing {
namespace {

namespace fs = std::filesystem;

// Compiling a second text drops every function of the first: after unit B is compiled, First is no
// longer found. The first lookup spells it "first", so calls by name ignore case, and a failed
// lookup gives the bare message without unit or line.
TEST(Units, CompileReplacesWhatWasCompiledBefore) {
  TScriptFm fm;
  fm.SetSourceText("unit A;\r\nfunction First: variant; begin Result := 1; end;\r\nend.");
  fm.CompileUnit();
  EXPECT_EQ(CallText(fm, "first"), "Integer 1");
  fm.SetSourceText("unit B;\r\nfunction Second: variant; begin Result := 2; end;\r\nend.");
  fm.CompileUnit();
  EXPECT_EQ(CallText(fm, "Second"), "Integer 2");
  EXPECT_EQ(CallText(fm, "First"), "Undeclared Identifier 'First'");
}

// Both functions share one name up to case, and each spelling calls the second body, so the later
// declaration hides the earlier one.
TEST(Units, CallByNameIgnoresCaseAndRunsTheLastDeclared) {
  const std::string text =
      "unit Unit1;\r\nfunction Decide(cds):variant; begin Result := 1; end;\r\n"
      "function decide(cds):variant; begin Result := 2; end;\r\nend.";
  // Three spellings of the one name, each expected to reach the body that returns 2.
  for (const char* name : {"decide", "DECIDE", "Decide"})
    EXPECT_EQ(CallText(text, name), "Integer 2") << name;
  // Called by name without the argument its header names, the parameter is simply not there.
  EXPECT_EQ(CallText("unit U;\r\nfunction f(cds): variant; begin Result := cds; end;\r\nend.", "f"),
            "Error in unit 'U' on line 2 : Undeclared Identifier 'cds'");
  // From an expression the arguments must match.
  EXPECT_EQ(RunText("unit U;\r\nfunction f(cds): variant; begin Result := 1; end;\r\n"
                    "function main: variant; begin Result := f; end;\r\nend."),
            "Error in unit 'U' on line 3 : Not enough parameters");
}

// Values passed to CallFunctionByName bind to the parameters in order, so a gets 2, b gets 3 and a
// + b gives 5.
TEST(Units, CallByNameWithParameters) {
  TScriptFm fm;
  fm.SetSourceText("unit U;\r\nfunction add(a, b: integer): variant; begin Result := a + b; end;\r\nend.");
  fm.CompileUnit();
  const platform::variant::Variant params[] = {platform::variant::Variant::FromInteger(2),
                                               platform::variant::Variant::FromInteger(3)};
  EXPECT_EQ(pasrun::ValueText(fm.CallFunctionByName("add", nullptr, params)), "Integer 5");
  // More values than parameters are refused.
  const platform::variant::Variant three[] = {params[0], params[1], params[1]};
  EXPECT_THROW(fm.CallFunctionByName("add", nullptr, three), EScriptError);
}

// RunText accepts several forms of source: a bare expression, a begin…end; block, a var section
// before a block, declarations alone (result Empty), a unit that must declare main, and a program.
// "PROGRAM" works in capitals, but a leading space or a line break after the word makes the text
// read as an expression. Failures outside a recognised unit come back without unit and line.
TEST(Units, RunSourcePaths) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1 + 2", "Integer 3"},
      {"begin Result := 2; end;", "Integer 2"},
      {"begin Result := 2; end.", "';' expected but '.' found"},
      {"var x: integer; begin x := 4; Result := x; end;", "Integer 4"},
      {"function f: variant; begin Result := 1; end;", "Empty"},
      {"unit U;\r\nend.", "Function 'main' undefined"},
      {"unit U;\r\nfunction main: variant; begin Result := 9; end;\r\nend.", "Integer 9"},
      {"unit U;\r\nbegin end.", "Error in unit 'U' on line 2 : Declaration expected but 'begin' found"},
      {"unit U;\r\ntype A = record x: integer; end;\r\n B = record y: integer; end;\r\nend.",
       "Error in unit 'U' on line 3 : Declaration expected but 'B' found"},
      {"program P; var x: integer; begin x := 1; end.", "Integer 1"},  // the last assignment's value
      {"PROGRAM P; begin end.", "Empty"},
      {"program P; end.", "Error in unit 'P' on line 1 : 'end' expected but '.' found"},
      {" program P; begin end.", "Expression expected but 'program' found"},
      {"program\r\nP; begin end.", "Expression expected but 'program' found"},
      {"program P; begin x := 1; end.", "Error in unit 'P' on line 1 : Undeclared Identifier 'x'"},
      // exit and break stop the main block where they stand, before its "end" and ".".
      {"program P;\r\nbegin\r\n  exit;\r\nend.",
       "Error in unit 'P' on line 3 : '.' expected but 'exit' found"},
      {"program P; var x: integer; begin x := 1; if x = 1 then exit; x := 2; end.",
       "Error in unit 'P' on line 1 : '.' expected but 'exit' found"},
      {"program P; begin break; end.", "Error in unit 'P' on line 1 : '.' expected but 'break' found"},
  };
  // The failing text is streamed with a failed check so that the case can be found.
  for (const auto& c : cases) EXPECT_EQ(RunText(c.text), c.expected) << c.text;
}

// The first run ends in exit and throws. The same object then runs a second program whose result 1
// + 1 = 2 lands in ResultValue, so the stopped run leaves nothing that blocks the next one.
TEST(Units, AProgramRunsAfterOneThatEndedInExit) {
  TScriptFm fm;
  fm.SetSourceText("program P; begin exit; end.");
  EXPECT_THROW(fm.RunSource(), EScriptError);
  fm.SetSourceText("program P; var x: integer; begin x := 1; x := x + 1; end.");
  fm.RunSource();
  EXPECT_EQ(pasrun::ValueText(fm.ResultValue), "Integer 2");
}

// Both kinds of failure leave ResultValue Empty: a runtime error in main (1 div 0, caught as
// std::exception) and a unit that has no main (EScriptError).
TEST(Units, FailedRunsLeaveNoResult) {
  TScriptFm fm;
  fm.SetSourceText("unit U;\r\nfunction main: variant; begin Result := 1 div 0; end;\r\nend.");
  EXPECT_THROW(fm.RunSource(), std::exception);
  EXPECT_TRUE(fm.ResultValue.IsEmpty());
  fm.SetSourceText("unit U;\r\nend.");
  EXPECT_THROW(fm.RunSource(), EScriptError);
  EXPECT_TRUE(fm.ResultValue.IsEmpty());
}

// RunSource on a text of declarations alone also compiles them, so f stays callable by name after
// the run.
TEST(Units, DeclaredFunctionIsCallableAfterRunSource) {
  TScriptFm fm;
  fm.SetSourceText("function f: variant; begin Result := 4; end;");
  fm.RunSource();
  EXPECT_EQ(CallText(fm, "f"), "Integer 4");
}

TEST(Units, ErrorLinesInLocatedMessages) {
  // Lines count carriage returns; line feeds alone do not.
  EXPECT_EQ(RunText("unit U;\r\n\r\nfunction main: variant;\r\nbegin\r\n  Result := x;\r\nend;\r\nend."),
            "Error in unit 'U' on line 5 : Undeclared Identifier 'x'");
  EXPECT_EQ(RunText("unit U;\nfunction main: variant;\nbegin\n  Result := x;\nend;\nend."),
            "Error in unit 'U' on line 1 : Undeclared Identifier 'x'");
  // An error in a called function is located in that function's line.
  EXPECT_EQ(RunText("unit U;\r\nfunction f: variant;\r\nbegin Result := y; end;\r\n"
                    "function main: variant; begin Result := f; end;\r\nend."),
            "Error in unit 'U' on line 3 : Undeclared Identifier 'y'");
}

TEST(Units, UnitNamesReachVariablesAndFunctions) {
  const std::string head =
      "unit U;\r\nvar v: integer;\r\nfunction two: variant; begin Result := 2; end;\r\n"
      "function main: variant; begin v := 3; ";
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {"Result := U.v;", "Integer 3"},
      {"Result := U.two + u.V;", "Integer 5"},
      {"Result := U(1);", "Error in unit 'U' on line 4 : Too many actual parameters"},
      {"U.v := 4;", "Error in unit 'U' on line 4 : Undeclared Identifier 'v'"},
      {"Result := v.x;", "Error in unit 'U' on line 4 : Record, object or class type required"},
  };
  // The whole unit is rebuilt for each body, so the cases do not share state.
  for (const auto& c : cases) EXPECT_EQ(RunText(head + c.body + " end;\r\nend."), c.expected) << c.body;
}

// RecordedError holds the latest located error of the object. It is first set by a runtime
// division error from RunSource. It is then replaced by the compile-time lookup failure raised
// when f is called by name after CompileUnit. Each time its code and full message change with it.
TEST(Units, RecordedErrorKeepsTheLastLocatedError) {
  TScriptFm fm;
  fm.SetSourceText("unit U;\r\nfunction main: variant; begin Result := 1 / 0; end;\r\nend.");
  EXPECT_THROW(fm.RunSource(), std::exception);
  EXPECT_EQ(fm.RecordedError.Code, 6);
  EXPECT_STREQ(fm.RecordedError.what(),
               "External error in unit 'U' on line 2 : Floating point division by zero");
  fm.SetSourceText("unit U;\r\nfunction f: variant;\r\nbegin Result := g; end;\r\nend.");
  fm.CompileUnit();
  EXPECT_THROW(fm.CallFunctionByName("f"), EScriptError);
  EXPECT_EQ(fm.RecordedError.Code, 104);
  EXPECT_STREQ(fm.RecordedError.what(), "Error in unit 'U' on line 3 : Undeclared Identifier 'g'");
}

// A header in the interface section without a body is not callable by name, while g from the
// implementation section is.
TEST(Units, InterfaceHeadersAreNotCallable) {
  const std::string text =
      "unit U;\r\ninterface\r\nfunction f: variant;\r\nimplementation\r\n"
      "function g: variant; begin Result := 1; end;\r\nend.";
  EXPECT_EQ(CallText(text, "f"), "Undeclared Identifier 'f'");
  EXPECT_EQ(CallText(text, "g"), "Integer 1");
}

// Compiling a class type adds one entry to the adapter's SourceClasses. Both the field before
// "private" (Edit1) and the one after it (count) are found in its variables.
TEST(Units, ClassDeclarationsRegisterTheirFields) {
  TScriptFm fm;
  fm.SetSourceText(
      "unit U;\r\ntype TForm1 = class(TForm)\r\n  Edit1: TEdit;\r\n  procedure Button1Click(Sender: "
      "TObject);\r\n"
      "private\r\n  count: integer;\r\nend;\r\nend.");
  fm.CompileUnit();
  const auto& classes = fm.OwnAdapterRef().SourceClasses();
  ASSERT_EQ(classes.Count(), 1u);
  EXPECT_EQ(classes[0].Identifier, "TForm1");
  EXPECT_NE(classes[0].Variables.FindVariable({}, "Edit1"), nullptr);
  EXPECT_NE(classes[0].Variables.FindVariable({}, "count"), nullptr);
}

// Source built line by line through Pas() reads back with CR LF after each line, including the
// last. It runs like text given in one piece.
TEST(Units, SourceAsLinesAndStatementEvents) {
  TScriptFm fm;
  fm.Pas().Add("begin");
  fm.Pas().Add("  Result := 5;");
  fm.Pas().Add("end;");
  EXPECT_EQ(fm.GetSourceText(), "begin\r\n  Result := 5;\r\nend;\r\n");
  int statements = 0;
  // The callback counts the statement events fired during RunSource.
  fm.OnStatement = [&](TScriptProgram&) { ++statements; };
  fm.RunSource();
  EXPECT_EQ(pasrun::ValueText(fm.ResultValue), "Integer 5");
  EXPECT_EQ(statements, 2);  // the assignment, and the ";" after it
}

// An external declaration with "name" records that name and index -1. One with "index" records the
// index and an empty name.
TEST(Units, ExternalDeclarationsRecordNameOrIndex) {
  TScriptFm fm;
  fm.SetSourceText(
      "unit U;\r\nfunction A(x: integer): integer; external 'lib.so' name 'fa';\r\n"
      "function B: integer; external 'lib.so' index 7;\r\nend.");
  fm.CompileUnit();
  const auto& functions = fm.OwnAdapterRef().ExternalFunctions();
  ASSERT_EQ(functions.Count(), 2u);
  EXPECT_EQ(functions[0].FunctionName, "fa");
  EXPECT_EQ(functions[0].FunctionIndex, -1);
  EXPECT_EQ(functions[1].FunctionName, "");
  EXPECT_EQ(functions[1].FunctionIndex, 7);
  // A library given as an identifier instead of a quoted string is looked up as an identifier and
  // reported undeclared.
  EXPECT_EQ(RunText("unit U;\r\nfunction A: integer; external Lib name 'a';\r\nend."),
            "Error in unit 'U' on line 2 : Undeclared Identifier 'Lib'");
}

// Runs each test in a fresh folder of its own and goes back afterwards.
class UsedUnitFiles : public ::testing::Test {
 protected:
  // Saves the current folder, then creates root/work and makes it current, so root_ is exactly one
  // folder above where the tests read files.
  void SetUp() override {
    saved_ = fs::current_path();
    fs::create_directories(root_ / "work");
    fs::current_path(root_ / "work");
  }
  // Restores the saved folder so that later tests do not run inside a temporary folder that is
  // about to be removed.
  void TearDown() override { fs::current_path(saved_); }
  static void Write(const fs::path& path, const std::string& text) { testlib::writeFile(path, text); }

  // folder_ must be declared before root_. Members are built in declaration order, and root_ is
  // initialised from folder_'s path.
  testlib::TempFolder folder_;
  fs::path saved_;
  fs::path root_ = folder_.path();
};

const char* const kOtherUnit = "unit Other;\nfunction seven: variant; begin Result := 7; end;\nend.";

std::string Using(const std::string& name) {
  return "unit U;\r\nuses " + name + ";\r\nfunction main: variant; begin Result := seven; end;\r\nend.";
}

// A plain name is read from the current folder with ".pas" added. A quoted name is taken as the
// file name itself. lib.txt ends its lines with bare CR.
TEST_F(UsedUnitFiles, PlainNameIsReadFromTheCurrentFolder) {
  Write("Other.pas", kOtherUnit);
  EXPECT_EQ(RunText(Using("Other")), "Integer 7");
  Write("lib.txt", "unit lib;\rfunction seven: variant; begin Result := 77; end;\rend.");
  EXPECT_EQ(RunText(Using("'lib.txt'")), "Integer 77");
}

// Each name carries a path part: a parent folder with either separator, an absolute path, a drive
// prefix, or a subfolder. All are reported not found, even the parent-folder names, which would
// lead to an existing file.
TEST_F(UsedUnitFiles, NamesWithPathsAreRefusedWithoutReadingThem) {
  Write(root_ / "Other.pas", kOtherUnit);  // exists one folder up
  const std::string absolute = (root_ / "Other.pas").string();
  for (const std::string& name : {std::string("../Other"), std::string("..\\Other"), absolute,
                                  std::string("C:Other"), std::string("sub/Other")}) {
    EXPECT_EQ(RunText(Using("'" + name + "'")), "Error in unit 'U' on line 2 : Unit '" + name + "' not found")
        << name;
  }
  EXPECT_EQ(RunText(Using("Missing")), "Error in unit 'U' on line 2 : Unit 'Missing' not found");
}

// With InterfaceUses off, the missing unit becomes a known, empty unit. After switching it on, the
// same text is set again and compiling it fails.
TEST_F(UsedUnitFiles, InterfaceUsesGetAnEmptyUnitUnlessSwitchedOn) {
  // No file named Other exists: in the interface section the unit is taken as empty.
  const std::string text = "unit U;\r\ninterface\r\nuses Other;\r\nimplementation\r\nend.";
  TScriptFm fm;
  fm.SetSourceText(text);
  fm.CompileUnit();
  EXPECT_TRUE(fm.OwnAdapterRef().IsUnitKnown("Other"));
  fm.InterfaceUses = true;
  fm.SetSourceText(text);
  EXPECT_THROW(fm.CompileUnit(), EScriptError);
}

// The handler supplies Other's text and sets done, so Other.pas on disk, which returns 7, is not
// read and the result is 8.
TEST_F(UsedUnitFiles, OnGetUnitSourceComesFirst) {
  TScriptFm fm;
  fm.OnGetUnitSource = [](const std::string& name, std::string& source, bool& done) {
    if (name == "Other") {
      source = "unit Other; function seven: variant; begin Result := 8; end; end.";
      done = true;
    }
  };
  Write("Other.pas", kOtherUnit);
  fm.SetSourceText(Using("Other"));
  fm.RunSource();
  EXPECT_EQ(pasrun::ValueText(fm.ResultValue), "Integer 8");
}

// Other uses U in turn, and the run still ends with 7, so the mutual use does not stop loading.
TEST_F(UsedUnitFiles, UnitsThatUseEachOther) {
  Write("Other.pas", "unit Other;\nuses U;\nfunction seven: variant; begin Result := 7; end;\nend.");
  EXPECT_EQ(RunText(Using("Other")), "Integer 7");
}

// The first open happens before Form1.dfm exists and with no handler set, so it throws.
// OnGetDfmFileName then maps the unit name to a file in the current folder, and the stream yields
// the file's first word. ReleaseFormStream hands the stream to OnFreeDfmStream, which empties it.
// OnCreateDfmStream supplies a stream for "Other" although no Other.dfm exists.
TEST_F(UsedUnitFiles, FormStreams) {
  TScriptFm fm;
  std::unique_ptr<std::istream> stream;
  try {
    fm.OpenFormStream("Form1", stream);
    FAIL() << "no form file should be found";
  } catch (const EScriptError& e) {
    EXPECT_STREQ(e.what(), "DFM 'Form1' not found");
  }
  Write("Form1.dfm", "object Form1 end");
  fm.OnGetDfmFileName = [](TScriptFm&, const std::string& unit, std::string& file, bool& done) {
    file = unit + ".dfm";
    done = true;
  };
  fm.OpenFormStream("Form1", stream);
  ASSERT_TRUE(stream);
  std::string first;
  *stream >> first;
  EXPECT_EQ(first, "object");
  bool freed = false;
  fm.OnFreeDfmStream = [&](TScriptFm&, std::unique_ptr<std::istream>& s) {
    freed = true;
    s.reset();
  };
  fm.ReleaseFormStream(stream);
  EXPECT_TRUE(freed);
  EXPECT_FALSE(stream);

  fm.OnCreateDfmStream = [](TScriptFm&, const std::string&, std::unique_ptr<std::istream>& s, bool& done) {
    s = std::make_unique<std::istringstream>("from the event");
    done = true;
  };
  fm.OpenFormStream("Other", stream);
  std::string word;
  *stream >> word;
  EXPECT_EQ(word, "from");
}

}  // namespace
}  // namespace interpreter::testing
