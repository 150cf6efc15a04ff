// pasrun, the interpreter's harness: its output lines and exit codes.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>

#include "tests/testlib/child_process.h"
#include "tests/testlib/temp_folder.h"

namespace {

// Runs the built pasrun tool on temporary source files and checks what it prints and the exit code
// it returns. Pasrun starts the tool through popen, with stderr merged into stdout, and gathers
// every line into an Outcome. PasrunTest writes each source under a fresh numbered name in its own
// temporary folder, so cases never overwrite one another. The signal test instead starts a child
// process it can signal. It waits until pasrun handles the signal before sending it. The exit
// codes checked are 0 for a result, 1 for a script error and 2 when --forms is combined with lex.
struct Outcome {
  int exit_code;
  std::string output;  // stdout and stderr together
};

// Returns exit_code -1 when popen fails or when the shell does not exit normally. The output still
// holds whatever was read before that.
Outcome Pasrun(const std::string& arguments) {
  // A person's terminal here speaks UTF-8.
  const std::string command =
      "LC_ALL=C.UTF-8 " + std::string(KESTRUM_BINARY_DIR) + "/tools/pasrun/pasrun " + arguments + " 2>&1";
  Outcome outcome{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) outcome.output += buffer.data();
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, so the status is decoded with WIFEXITED and
  // WEXITSTATUS.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

class PasrunTest : public ::testing::Test {
 protected:
  // Names files 0.pas, 1.pas and so on within one test. The path is the folder's path joined
  // directly to the name, so it relies on path() ending in a separator.
  std::string Source(const std::string& text) {
    const std::string name = std::to_string(count_++) + ".pas";
    folder_.write(name, text);
    return folder_.path() + name;
  }
  const testlib::TempFolder& Folder() const { return folder_; }

 private:
  int count_ = 0;
  testlib::TempFolder folder_;
};

TEST_F(PasrunTest, RunPrintsKindAndValue) {
  const struct {
    const char* text;
    const char* output;
  } cases[] = {
      {"1 + 2", "Integer 3\n"},    {"7 / 2", "Double 3.5\n"},
      {"2 > 1", "Boolean True\n"}, {"'a' + 'b'", "String ab\n"},
      {"byte(300)", "Byte 44\n"},  {"Null", "Null\n"},
      {"begin end;", "Null\n"},    {"function f: variant; begin end;", "Empty\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Pasrun("run " + Source(c.text));
    EXPECT_EQ(outcome.exit_code, 0) << c.text;
    EXPECT_EQ(outcome.output, c.output) << c.text;
  }
}

TEST_F(PasrunTest, CallAndFailures) {
  // Twice ignores its argument and returns 2. The command names it in lower case and without
  // arguments, and the call still works.
  const std::string unit = Source("unit U;\r\nfunction Twice(x): variant; begin Result := 2; end;\r\nend.");
  EXPECT_EQ(Pasrun("call " + unit + " twice").output, "Integer 2\n");
  const Outcome missing = Pasrun("call " + unit + " other");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.output, "Undeclared Identifier 'other'\n");
  const Outcome failed =
      Pasrun("run " + Source("unit U;\r\nfunction main: variant; begin Result := x; end;\r\nend."));
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.output, "Error in unit 'U' on line 2 : Undeclared Identifier 'x'\n");
  // Messages are Windows-1252 inside; the terminal gets them in its own encoding.
  EXPECT_EQ(Pasrun("run " + Source("\xFA")).output, "Expression expected but '\xC3\xBA' found\n");
}

TEST_F(PasrunTest, LexListsTokens) {
  // Each output line gives the kind, the offset of the token's first character and its text. :=
  // lexes as Colon then OpEqual. The doubled quote becomes one quote. The comment yields no token.
  // The \r\n counts as two characters, which puts 2.5 at 21. The unclosed 'a becomes Unknown, and
  // the source ends at 30.
  const Outcome outcome = Pasrun("lex " + Source("x := 'it''s'; { c }\r\n2.5 #65'a"));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output,
            "Identifier\t0\tx\nColon\t2\t:\nOpEqual\t3\t=\nStringConst\t5\t'it's'\nSemicolon\t12\t;\n"
            "RealConst\t21\t2.5\nStringConst\t25\t'A'\nUnknown\t28\t'a\\x00\nEndOfSource\t30\t\n");
}

TEST_F(PasrunTest, FormFilesComeFromTheFolderNamed) {
  // The form file carries the unit's form name. Its OnCreate names FormCreate, which appends the
  // Ok button's caption to the form caption.
  Folder().write("Janela.dfm",
                 "object Janela: TJanela\r\n  Caption = 'Janela'\r\n  OnCreate = FormCreate\r\n"
                 "  object Ok: TButton\r\n    Caption = 'OK'\r\n  end\r\nend\r\n");
  const std::string unit = Source(
      "unit Janela;\r\ntype TJanela = class(TForm) end;\r\n"
      "procedure TJanela.FormCreate(Sender: variant);\r\nbegin Caption := Caption + ' ' + Ok.Caption; "
      "end;\r\n"
      "function main: variant;\r\nbegin Result := TJanela.Create(nil).Caption; end;\r\nend.");
  // With --forms, creating TJanela loads Janela.dfm, sets Caption to Janela and then runs
  // FormCreate, which gives "Janela OK".
  EXPECT_EQ(Pasrun("--forms " + Folder().path() + " run " + unit).output, "String Janela OK\n");
  const Outcome without = Pasrun("run " + unit);
  EXPECT_EQ(without.exit_code, 1);
  EXPECT_EQ(without.output, "Error in unit 'Janela' on line 6 : DFM 'Janela' not found\n");
  EXPECT_EQ(Pasrun("--forms " + Folder().path() + " lex " + unit).exit_code, 2);
}

TEST_F(PasrunTest, ATerminationSignalStopsAScriptThatNeverEnds) {
  const struct {
    int signal;
    const char* body;
  } cases[] = {
      {SIGTERM, "while true do ;"},
      {SIGINT, "repeat until false"},
      {SIGTERM, "for i := 1 to 2147483647 do ;"},
      // The script's own handlers do not take the stop.
      {SIGTERM, "while true do try repeat until false except end;"},
      {SIGINT, "repeat try while true do ; finally i := 0; end; until false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string source =
        Source(std::string("unit U;\r\nfunction main: variant;\r\nvar i: integer;\r\nbegin\r\n") + c.body +
               "\r\nend;\r\nend.");
    const std::string out = source + ".out";
    // The child's output goes to a file, so the test can keep control while the script loops and
    // read the text after the child exits.
    testlib::ChildProcess child({std::string(KESTRUM_BINARY_DIR) + "/tools/pasrun/pasrun", "run", source},
                                testlib::environmentWithout({}), out, out);
    // A signal sent before pasrun has set up its handler would end the process by the default
    // action and not with exit code 1, so the test first waits until the signal is handled.
    ASSERT_TRUE(child.waitUntilHandling(c.signal, std::chrono::seconds(30)));
    child.sendSignal(c.signal);
    const std::optional<int> status = child.waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(testlib::readFile(out), "Error in unit 'U' on line 5 : User break\n");
  }
}

}  // namespace
