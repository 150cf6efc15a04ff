#pragma once
// TScriptFm: the interpreter class the rule engine instantiates. It decides where the text of a used
// unit comes from, and it makes, loads and looks up script forms (script_form.h): naming a class
// the script declares makes a new form, "Create" loads it from the form file its unit names, and
// inside a method of a form the form's names (Self, its components, its fields, its properties)
// resolve before all others. The forms it made are freed with it and when it starts a new compile
// or run.
//
// The rule engine's use:
//   TScriptFm fm;
//   fm.SetSourceText(text);
//   fm.CompileUnit();  Variant r = fm.CallFunctionByName("decide");   // a decision
//   fm.RunSource();    Variant r = fm.ResultValue;                     // a formula
// Failures are EScriptError (message "Error in unit '...' on line n : ...") or, for errors that
// are not the interpreter's own, the platform's exception with its own message.

#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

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

class TScriptForm;

// Shows an exception that a form's event handler raised and that nothing else may take: one of
// OnCreate while the form loads (loading goes on), or of a handler a window ran. Installed by a
// host; without one the message goes to stderr.
using TFormExceptionHandler = std::function<void(const std::exception& error)>;
void SetFormExceptionHandler(TFormExceptionHandler handler);
void ShowFormException(const std::exception& error);

class TScriptFm : public TScriptProgram {
 public:
  TScriptFm();
  ~TScriptFm() override;

  void InitRun() override;
  bool GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) override;
  bool SetIdentifierValue(const std::string& identifier, const Variant& value, TScriptArgs& args) override;

  // Supplies and releases the form file of a script form; error 58 when there is none.
  virtual void OpenFormStream(const std::string& unit_name, std::unique_ptr<std::istream>& stream);
  virtual void ReleaseFormStream(std::unique_ptr<std::istream>& stream);

  // Loads a form: its layout and controls from its unit's form file, its fields, its events bound;
  // then OnCreate runs and the form is made invisible (unless it is an MDI child).
  void LoadScriptForm(TScriptForm& form);
  // Binds the event properties of the form and its components to script functions (error 57 for
  // an event type no registry knows).
  void BindFormEvents(TScriptForm& form);
  // Frees a form this interpreter made, and first the forms it owns.
  bool DestroyForm(TScriptForm& form);
  // The forms this interpreter made and has not freed, oldest first.
  const std::vector<std::unique_ptr<TScriptForm>>& Forms() const { return forms_; }
  // The form the latest LoadScriptForm loaded.
  TScriptForm* CurrentScriptForm() const;

  // When off, a unit named in a uses clause of an interface section gets an empty body.
  bool InterfaceUses = false;
  TScriptGetDfmFileName OnGetDfmFileName;
  TScriptCreateDfmStream OnCreateDfmStream;
  TScriptFreeDfmStream OnFreeDfmStream;

 protected:
  // An empty unit in an interface section (unless InterfaceUses), else OnGetUnitSource, else the file
  // "<name>" (or "<name>.pas" without an extension) in the current folder, read only for a plain name.
  bool ProvideUnitSource(const std::string& unit_name, std::string& source) override;

 private:
  // The names of a form, looked up before all others inside its methods and after "Form." (see the
  // .cpp file); false when none of them is the identifier.
  bool GetFormScope(TScriptForm& form, const std::string& identifier, Variant& value, TScriptArgs& args,
                    bool form_is_target);
  // X.Create(owner): gives the form its owner and loads it.
  void CreateForm(TScriptForm& form, TScriptArgs& args);
  void FreeForms();

  std::vector<std::unique_ptr<TScriptForm>> forms_;
  std::uint64_t current_form_ = 0;  // handle
};

}  // namespace interpreter
