/*
 * Resolves names inside and on script forms, makes a form when a script-declared class is named,
 * and loads it when "Create" is evaluated on it. GetIdentifierValue tries the running method's
 * form, then a form reached through "X.", then script class names, then the base chain. Loading
 * gets the form file through OpenFormStream, reads its components, binds their events, copies the
 * class fields, attaches the views and fires OnCreate. forms_ owns every form made here. A form is
 * found again through its handle after handlers run, because OnCreate may free it.
 */
#include "interpreter/script_fm.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "interpreter/error_table.h"
#include "interpreter/form_reader.h"
#include "interpreter/object_handles.h"
#include "interpreter/script_adapter.h"
#include "interpreter/script_form.h"
#include "interpreter/script_limits.h"
#include "interpreter/unit_file.h"
#include "interpreter/values.h"
#include "platform/os/regular_file.h"
#include "support/form_file.h"

namespace interpreter {

namespace {

// Function-local static, so it exists from first use and is shared by every interpreter in the
// process.
TFormExceptionHandler& FormExceptionHandler() {
  static TFormExceptionHandler handler;
  return handler;
}

// The form whose method runs, when the running function is a method of a script form.
TScriptForm* FormOfInstance(std::uint64_t instance) {
  // FormOf is a dynamic_cast, so this is null when the running instance is not a form.
  return FormOf(ObjectOfHandle(instance));
}

// Sets a block's target for the time of one lookup and puts the previous one back afterwards.
class TargetSwitch {
 public:
  // The destructor restores the previous target even when the lookup throws, so the block is never
  // left pointing at the form.
  TargetSwitch(TScriptArgs& args, void* target, std::uint16_t kind)
      : args_(args), target_(args.TargetObject), kind_(args.TargetKind) {
    args.TargetObject = target;
    args.TargetKind = kind;
  }
  ~TargetSwitch() {
    args_.TargetObject = target_;
    args_.TargetKind = kind_;
  }
  TargetSwitch(const TargetSwitch&) = delete;
  TargetSwitch& operator=(const TargetSwitch&) = delete;

 private:
  TScriptArgs& args_;
  void* target_;
  std::uint16_t kind_;
};

// The FormStyle ordinal that keeps a loaded form from being made invisible.
constexpr std::int64_t kMdiChild = 1;

}  // namespace

void SetFormExceptionHandler(TFormExceptionHandler handler) {
  FormExceptionHandler() = std::move(handler);
}

void ShowFormException(const std::exception& error) {
  if (FormExceptionHandler()) {
    FormExceptionHandler()(error);
  } else {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

TScriptFm::TScriptFm() = default;

TScriptFm::~TScriptFm() {
  FreeForms();
}

void TScriptFm::FreeForms() {
  // Newest first: a form made later may be owned by an older one, never the other way round.
  while (!forms_.empty()) forms_.pop_back();
  // The handle is cleared along with the forms it could name.
  current_form_ = 0;
}

void TScriptFm::InitRun() {
  // The forms of an earlier text would run their handlers in the new one.
  FreeForms();
  TScriptProgram::InitRun();
}

TScriptForm* TScriptFm::CurrentScriptForm() const {
  return FormOf(ObjectOfHandle(current_form_));
}

bool TScriptFm::DestroyForm(TScriptForm& form) {
  // The search restarts after each removal because erasing invalidates the iterators. The
  // recursion ends because CreateForm never lets a form own itself or its owner. Owned forms go
  // even when the form itself is not found.
  for (;;) {
    const auto owned =
        std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f->OwnerForm == &form; });
    if (owned == forms_.end()) break;
    DestroyForm(**owned);
  }
  for (auto it = forms_.begin(); it != forms_.end(); ++it) {
    if (it->get() == &form) {
      // Taken out of the list before it goes, so that its destruction finds the list consistent.
      std::unique_ptr<TScriptForm> gone = std::move(*it);
      forms_.erase(it);
      return true;
    }
  }
  // The form was not made here or is already freed.
  return false;
}

bool TScriptFm::ProvideUnitSource(const std::string& unit_name, std::string& source) {
  // For example, unit "Utils" used from an interface section with InterfaceUses off gets the text
  // "unit Utils; end.".
  if (!InterfaceUses && UnitSection == TUnitSection::Interface) {
    source = "unit " + unit_name + "; end.";
    return true;
  }
  if (TScriptProgram::ProvideUnitSource(unit_name, source)) return true;
  return ReadUnitFile(unit_name, source);
}

// ---- Names ----

bool TScriptFm::GetFormScope(TScriptForm& form, const std::string& identifier, Variant& value,
                             TScriptArgs& args, bool form_is_target) {
  if (SameIdentifier(identifier, "Self")) {
    ObjectToValue(&form, value);
    return true;
  }
  if (TScriptComponent* component = form.FindComponent(identifier)) {
    ObjectToValue(component, value);
    return true;
  }
  // Locals of the running function come before fields, so a local hides a field of the same name.
  if (TScriptVarList* locals = LocalsOf();
      locals != nullptr && locals->FindVariable({}, identifier) != nullptr)
    return locals->GetVariableValue(identifier, value, args);
  if (const TScriptVar* field = form.Variables.FindVariable({}, identifier)) {
    // Also through a reference to the form (OtherForm.X), as writing that way stores into it.
    CopyValue(value, field->Value);
    return true;
  }
  // The form's published properties and members, and the methods of its class.
  if (form_is_target) return TScriptProgram::GetIdentifierValue(identifier, value, args);
  TargetSwitch as_target(args, &form, ObjectKindCode());
  return TScriptProgram::GetIdentifierValue(identifier, value, args);
}

bool TScriptFm::GetIdentifierValue(const std::string& identifier, Variant& value, TScriptArgs& args) {
  // A bare name inside a form method searches that form first; a name after "X." searches X when X
  // is a form.
  if (args.TargetObject == nullptr) {
    if (TScriptForm* form = FormOfInstance(CurrentInstance))
      if (GetFormScope(*form, identifier, value, args, false)) return true;
  } else if (args.TargetKind == ObjectKindCode()) {
    if (TScriptForm* form = FormOf(static_cast<ScriptObject*>(args.TargetObject))) {
      if (SameIdentifier(identifier, "Create")) {
        // Made first: OnCreate may free the form, and the value then finds nothing.
        ObjectToValue(form, value);
        CreateForm(*form, args);
        return true;
      }
      if (GetFormScope(*form, identifier, value, args, true)) return true;
    }
  }
  // Each evaluation of a script class name makes a new, unloaded form whose ClassName is the
  // identifier as written. "TForm2.Create(Self)" then loads it through the target branch above.
  if (const TScriptClass* cls = OwnAdapter->FindSourceClass(identifier)) {
    OutsideReached = true;
    auto form = std::make_unique<TScriptForm>(*this);
    form->ClassName = identifier;
    ObjectToValue(form.get(), value);
    forms_.push_back(std::move(form));
    return true;
  }
  return TScriptProgram::GetIdentifierValue(identifier, value, args);
}

bool TScriptFm::SetIdentifierValue(const std::string& identifier, const Variant& value, TScriptArgs& args) {
  bool stored = false;
  if (args.TargetObject == nullptr) {
    if (TScriptForm* form = FormOfInstance(CurrentInstance)) {
      TScriptVarList* locals = LocalsOf();
      if (locals != nullptr && locals->FindVariable({}, identifier) != nullptr)
        return locals->SetVariableValue(identifier, value, args);
      // A bare name stores into the running function's locals, then into the form's fields, then
      // through the base chain with the form as target.
      if (form->Variables.FindVariable({}, identifier) != nullptr) {
        stored = form->Variables.SetVariableValue(identifier, value, args);
      } else {
        TargetSwitch as_target(args, form, ObjectKindCode());
        stored = TScriptProgram::SetIdentifierValue(identifier, value, args);
      }
    }
  } else if (args.TargetKind == ObjectKindCode()) {
    if (TScriptForm* form = FormOf(static_cast<ScriptObject*>(args.TargetObject))) {
      // The target is cleared only for the field store. It is restored before the fallback below,
      // which runs whenever nothing stored the value.
      TargetSwitch no_target(args, nullptr, 0);
      stored = form->Variables.SetVariableValue(identifier, value, args);
    }
  }
  return stored || TScriptProgram::SetIdentifierValue(identifier, value, args);
}

// ---- Making and loading forms ----

void TScriptFm::CreateForm(TScriptForm& form, TScriptArgs& args) {
  // The owner is the first argument as evaluated where the call is written. A form cannot own
  // itself, nor be owned by a form it owns: the interpreter then keeps it alone.
  form.OwnerForm = nullptr;
  if (args.ArgCount > 0 && args.ArgValues[0].Type() == ObjectKindCode()) {
    TScriptForm* owner = FormOf(LiveObjectOfValue(args.ArgValues[0]));
    // For example, if form A is owned by B and B.Create(A) runs, the walk from A reaches B itself,
    // so B gets no owner.
    for (TScriptForm* f = owner; f != nullptr; f = f->OwnerForm)
      if (f == &form) owner = nullptr;
    form.OwnerForm = owner;
  }
  const TScriptClass* cls = OwnAdapter->FindSourceClass(form.ClassName);
  // An unknown class leaves the unit name empty, and the form file is then looked up under that.
  form.UnitName = cls != nullptr ? cls->UnitName : std::string();
  LoadScriptForm(form);
}

void TScriptFm::LoadScriptForm(TScriptForm& form) {
  OutsideReached = true;
  // Set before reading, so CurrentScriptForm names this form while its file is read and OnCreate
  // runs.
  current_form_ = HandleOfObject(&form);
  form.Interpreter = this;
  {
    std::unique_ptr<std::istream> stream;
    OpenFormStream(form.UnitName, stream);
    // Hands the stream back on every exit from the block, including the missing-file error and
    // throws from reading.
    struct Release {
      TScriptFm& fm;
      std::unique_ptr<std::istream>& stream;
      ~Release() { fm.ReleaseFormStream(stream); }
    } release{*this, stream};
    if (!stream) RaiseInterpreterError(errc::FormFileNotFound, -1, form.UnitName);
    const std::string bytes{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
    ReadFormComponents(form, support::stream::readFormFile(bytes));
    BindFormEvents(form);
  }
  // Fields are copied after events are bound, so the form's Variables hold the class declarations
  // when OnCreate runs.
  if (const TScriptClass* cls = OwnAdapter->FindSourceClass(form.ClassName))
    form.Variables.CopyVariables(cls->Variables);
  form.AttachView();
  for (const auto& component : form.Components()) component->AttachView();

  const std::uint64_t handle = HandleOfObject(&form);
  // An exception from OnCreate is shown and does not stop loading.
  try {
    form.Fire("OnCreate");
  } catch (const std::exception& error) {
    ShowFormException(error);
  }
  // OnCreate may have freed the form.
  TScriptForm* loaded = FormOf(ObjectOfHandle(handle));
  if (loaded == nullptr) return;
  const PropertyValue* style = loaded->Stored("FormStyle");
  // Visible takes an empty PropertyValue, as in the form's constructor, unless FormStyle is stored
  // as the MDI-child ordinal.
  if (style == nullptr || style->Ordinal != kMdiChild) loaded->Change("Visible", PropertyValue());
}

void TScriptFm::BindFormEvents(TScriptForm& form) {
  // Only a form that an interpreter has loaded is bound.
  if (form.Interpreter == nullptr) return;
  const auto bind = [&](TScriptComponent& component) {
    // Ancestors' properties first, as the platform lists them.
    std::vector<const ScriptClassInfo*> chain;
    // Inserting at the front lists the root class first.
    for (const ScriptClassInfo* cls = component.ClassInfo(); cls != nullptr; cls = cls->Parent)
      chain.insert(chain.begin(), cls);
    for (const ScriptClassInfo* cls : chain) {
      for (const PublishedProperty& property : cls->Properties) {
        if (property.Kind != PropertyKind::Method) continue;
        const PropertyValue* stored = component.Stored(property.Name);
        // Only events whose stored method data is this form are bound. Their code is the key
        // AddHandlerName returned, which HandlerNameOf maps back to the handler's name.
        if (stored == nullptr || stored->Method.Data != &form) continue;
        const std::string* name = form.HandlerNameOf(stored->Method.Code);
        if (name == nullptr) continue;
        PropertyValue bound;
        bound.Method = FindEventHandler(form.UnitName, *name, property.TypeName, &form, property.Name);
        form.KeepEventHandler(bound.Method.Data);
        component.Change(property.Name, bound);
      }
    }
  };
  bind(form);
  for (const auto& component : form.Components()) bind(*component);
}

void TScriptFm::OpenFormStream(const std::string& unit_name, std::unique_ptr<std::istream>& stream) {
  bool done = false;
  // A stream supplied with done set is used as is, and a null one ends in error 58 in
  // LoadScriptForm.
  if (OnCreateDfmStream) {
    OnCreateDfmStream(*this, unit_name, stream, done);
    if (done) return;
  }
  std::string file_name;
  // A name this hook gives without setting done is discarded.
  if (OnGetDfmFileName) OnGetDfmFileName(*this, unit_name, file_name, done);
  if (!done) file_name.clear();
  platform::os::FileContents file;
  // Reading is bounded by kScriptFileLimit.
  if (!file_name.empty()) file = platform::os::ReadRegularFile(file_name, kScriptFileLimit);
  if (!file.read()) RaiseInterpreterError(errc::FormFileNotFound, -1, unit_name);
  stream = std::make_unique<std::istringstream>(std::move(file.bytes));
}

void TScriptFm::ReleaseFormStream(std::unique_ptr<std::istream>& stream) {
  // With the hook set, the host frees the stream; otherwise it is reset here.
  if (OnFreeDfmStream) {
    OnFreeDfmStream(*this, stream);
  } else {
    stream.reset();
  }
}

}  // namespace interpreter
