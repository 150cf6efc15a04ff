// libFuzzer target for the form files of script forms, read the way a script form loads one: each
// input is the form file that "TForm1.Create(nil)" of a fixed unit gets from OnCreateDfmStream, in
// whatever form it comes (the text form, the binary resource form, or neither). Loading reads the
// file (support/form_file.h), makes the form's controls from it (interpreter/form_reader.h), binds
// the events it names to functions of the unit and runs OnCreate; afterwards the OnClick of every
// control is fired, so that the handlers the file named run too.
//
// A load may end in the form reader's errors (a damaged file, a class or a property it does not
// know, a value a property cannot take) or the interpreter's (an event type no registry knows, an
// error in a handler). Anything else, a crash, a sanitizer report or a native stack overflow, is a
// finding. The notification event type is registered; no view factory is installed, so the forms
// have no window.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/script_guard.h"
#include "interpreter/form_events.h"
#include "interpreter/object_handles.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_fm.h"
#include "interpreter/script_form.h"

namespace {

using interpreter::TScriptComponent;
using interpreter::TScriptFm;

// Handlers the unit offers to a form file: a method of the form with the sender, one that takes
// no argument, and a plain function that makes another form.
const char kUnit[] =
    "unit Unit1;\r\n"
    "type\r\n"
    "  TForm1 = class(TForm)\r\n"
    "    Button1: TButton;\r\n"
    "    Count: integer;\r\n"
    "  end;\r\n"
    "var Clicks: integer;\r\n"
    "procedure TForm1.FormCreate(Sender: variant);\r\n"
    "begin\r\n"
    "  Count := Count + 1;\r\n"
    "  Caption := Caption + ' criado';\r\n"
    "end;\r\n"
    "procedure TForm1.Button1Click(Sender: variant);\r\n"
    "begin\r\n"
    "  Clicks := Clicks + 1;\r\n"
    "  Sender.Caption := Sender.Name + ' ' + Self.Caption;\r\n"
    "end;\r\n"
    "procedure TForm1.Reset;\r\n"
    "begin\r\n"
    "  Count := 0;\r\n"
    "end;\r\n"
    "function Another(Sender: variant): variant;\r\n"
    "begin\r\n"
    "  Result := TForm1.Create(nil);\r\n"
    "end;\r\n"
    "function main: variant;\r\n"
    "var F: variant;\r\n"
    "begin\r\n"
    "  F := TForm1.Create(nil);\r\n"
    "  Result := F.Caption;\r\n"
    "end;\r\n"
    "end.\r\n";

// Statements the unit and the handlers the file names may run, and the controls whose OnClick is
// fired, per input.
constexpr long kStatementBudget = 5000;
constexpr std::size_t kClicks = 64;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  interpreter::RegisterNotifyEvent(*interpreter::GlobalAdapter());
  // What an OnCreate handler raises is shown, not passed on: here it is dropped.
  interpreter::SetFormExceptionHandler([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  TScriptFm fm;
  fm.OnCreateDfmStream = [&file](TScriptFm&, const std::string&, std::unique_ptr<std::istream>& stream,
                                 bool& done) {
    stream = std::make_unique<std::istringstream>(file);
    done = true;
  };
  fuzz::LimitStatements(fm, kStatementBudget);
  fm.SetSourceText(kUnit);
  fuzz::Guarded("RunSource", [&] { fm.RunSource(); });

  // A handler may free forms or make new ones: the controls are taken by handle first.
  std::vector<std::uint64_t> controls;
  for (const auto& form : fm.Forms()) {
    controls.push_back(interpreter::HandleOfObject(form.get()));
    for (const auto& component : form->Components())
      controls.push_back(interpreter::HandleOfObject(component.get()));
  }
  if (controls.size() > kClicks) controls.resize(kClicks);
  for (const std::uint64_t handle : controls) {
    auto* control = dynamic_cast<TScriptComponent*>(interpreter::ObjectOfHandle(handle));
    if (control != nullptr) fuzz::Guarded("OnClick", [&] { control->Fire("OnClick"); });
  }
  return 0;
}
