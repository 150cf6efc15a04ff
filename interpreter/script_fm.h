#pragma once
// TScriptFm: the interpreter class the rule engine instantiates. It decides where the text of a used
// unit comes from and supplies the form files of script forms.
//
// The rule engine's use:
//   TScriptFm fm;
//   fm.SetSourceText(text);
//   fm.CompileUnit();  Variant r = fm.CallFunctionByName("decide");   // a decision
//   fm.RunSource();    Variant r = fm.ResultValue;                     // a formula
// Failures are EScriptError (message "Error in unit '...' on line n : ...") or, for errors that
// are not the interpreter's own, the platform's exception with its own message.

#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "interpreter/script_program.h"

namespace interpreter {

class TScriptFm;

// Supplies the file name of a script form's form file.
using TScriptGetDfmFileName =
    std::function<void(TScriptFm& sender, const std::string& unit_name, std::string& file_name, bool& done)>;
// Supplies a script form's form file as a stream.
using TScriptCreateDfmStream = std::function<void(TScriptFm& sender, const std::string& unit_name,
                                                  std::unique_ptr<std::istream>& stream, bool& done)>;
// Releases a stream that OnCreateDfmStream or the file lookup supplied.
using TScriptFreeDfmStream = std::function<void(TScriptFm& sender, std::unique_ptr<std::istream>& stream)>;

class TScriptFm : public TScriptProgram {
 public:
  TScriptFm();
  ~TScriptFm() override;

  // Supplies and releases the form file of a script form; error 58 when there is none.
  virtual void OpenFormStream(const std::string& unit_name, std::unique_ptr<std::istream>& stream);
  virtual void ReleaseFormStream(std::unique_ptr<std::istream>& stream);

  // When off, a unit named in a uses clause of an interface section gets an empty body.
  bool InterfaceUses = false;
  TScriptGetDfmFileName OnGetDfmFileName;
  TScriptCreateDfmStream OnCreateDfmStream;
  TScriptFreeDfmStream OnFreeDfmStream;

 protected:
  // An empty unit in an interface section (unless InterfaceUses), else OnGetUnitSource, else the file
  // "<name>" (or "<name>.pas" without an extension) in the current folder, read only for a plain name.
  bool ProvideUnitSource(const std::string& unit_name, std::string& source) override;
};

}  // namespace interpreter
