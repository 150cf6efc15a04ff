#pragma once
// TScriptAdapter: the identifier registry. It holds every name an interpreter can resolve apart from
// the locals of a running function: what a host registers (class references, constants, functions,
// member accessors, record types, events, catch-all handlers) and what the unit compiler collects
// from script sources (source units, functions, unit-level variables, script classes, external
// functions, record declarations). It resolves identifiers for reading and for assignment in a
// fixed order, checks arguments against declarations and answers the unit compiler's questions.
//
// Names compare without regard to letter case everywhere. Eight lists are kept sorted by name and
// searched by binary search; a registration into one of them only marks the registry unsorted, and
// the next resolution sorts once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "interpreter/identifier_list.h"
#include "interpreter/script_entries.h"

namespace interpreter {

class TScriptRecHolder;

class TScriptAdapter {
 public:
  // Leftmost-match mode on for the member, indexed and interface lists; unsorted.
  TScriptAdapter();
  virtual ~TScriptAdapter();
  TScriptAdapter(const TScriptAdapter&) = delete;
  TScriptAdapter& operator=(const TScriptAdapter&) = delete;

  // ---- Resolution ----

  // Called with an entry's data each time a registered entry is used; does nothing here.
  virtual void BeforeEntryUse(TScriptExpression* interpreter, TScriptArgs& args, void* data);
  // Reads an identifier (or a member of args' target). True when found; `value` then holds it.
  virtual bool ResolveGet(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                          TScriptArgs& args);
  // Stores into an identifier (or a member of args' target). True when found and stored.
  virtual bool ResolveSet(TScriptExpression* interpreter, std::string_view identifier, const Variant& value,
                          TScriptArgs& args);
  // Indexed access to an object value through the default-indexed accessors.
  virtual bool GetDefaultIndexedValue(TScriptExpression* interpreter, const Variant& indexed, Variant& value,
                                      TScriptArgs& args);
  virtual bool SetDefaultIndexedValue(TScriptExpression* interpreter, const Variant& indexed,
                                      const Variant& value, TScriptArgs& args);
  // A new record value of the named record type; false when the type is unknown.
  virtual bool NewRecordValue(std::string_view record_type_name, Variant& value);
  // The most recently registered source function of that name (and class, and unit, when given);
  // a unit's miss without a class name retries with any unit. Null when none.
  virtual const TScriptFunctionDesc* FindSourceFunction(std::string_view unit_name,
                                                        std::string_view function_name,
                                                        std::string_view class_name);
  // Source text of a registered unit; empty when unknown.
  virtual void UnitSourceText(std::string_view unit_name, std::string& text);
  // A source unit or a host-registered unit of that name exists.
  virtual bool IsUnitKnown(std::string_view unit_name);
  // The object's class (or an ancestor) has an event of that name registered.
  virtual bool IsEventProperty(ScriptObject* object, std::string_view property_name);
  // A handler for a script function bound to an event; empty when the event type is not registered.
  virtual TMethodRef NewEventHandler(std::string_view unit_name, std::string_view function_name,
                                     std::string_view event_type_name, TScriptExpression* owner,
                                     ScriptObject* object, std::string_view property_name);
  virtual void RegisterSourceClass(std::unique_ptr<TScriptClass> entry);
  // The script class registered last under that name, any unit; null when none.
  virtual TScriptClass* FindSourceClass(std::string_view identifier);
  // For a record value, binds its record to the record type of its name in this registry; true
  // when one was found (and its layout matches the record's). False for any other value.
  virtual bool BindRecordType(const Variant& value);

  // The argument check of every registered routine and every source function called by name:
  // a count of -1 checks nothing; otherwise the counts must be equal (181 too many, 182 too few),
  // the declared types go into the block and HasVarParams notes a named argument for a var
  // parameter.
  static void CheckArguments(TScriptArgs& args, std::int32_t declared_count,
                             std::span<const VarType> declared_types);

  // The first record type of that name, or null.
  TScriptRecord* FindRecordType(std::string_view name) const;
  TScriptRecordRef FindRecordTypeRef(std::string_view name) const;

  // ---- Clearing, sorting, copying ----

  // Source units, source functions, source variables and script classes.
  virtual void ClearSourceEntries();
  // Everything else, the record types and external functions that script units declared included.
  virtual void ClearRegisteredEntries();
  virtual void SortEntries();
  virtual void ClearAllEntries();
  // Copies the registrations of `source` (not its source variables and script classes).
  virtual void CopyAdapter(const TScriptAdapter& source);

  // ---- Registration ----
  // The given parameter types fill the entry's slots from the first; the others stay 0. A count
  // outside -1 to 33, or more than 33 types, is refused (std::invalid_argument) and nothing is
  // registered.

  // Merges by name: the first non-empty text registered for a name stays, with its data and used
  // units. `used_units` is a comma-separated list; two commas in a row end it.
  virtual void RegisterSourceUnit(std::string_view identifier, std::string_view source_text,
                                  std::string_view used_units, void* data = nullptr);
  virtual void RegisterExternalUnit(std::string_view identifier, void* data = nullptr);
  virtual void RegisterClassReference(std::string_view unit_name, TClassRef class_ref,
                                      std::string_view identifier, void* data = nullptr);
  virtual void RegisterMemberGetter(TClassRef class_ref, std::string_view identifier,
                                    TScriptAccessor accessor, std::int32_t param_count,
                                    std::span<const VarType> param_types, VarType result_type,
                                    void* data = nullptr);
  virtual void RegisterMemberSetter(TClassRef class_ref, std::string_view identifier,
                                    TScriptAccessor accessor, std::int32_t param_count,
                                    std::span<const VarType> param_types, void* data = nullptr);
  virtual void RegisterIndexedGetter(TClassRef class_ref, std::string_view identifier,
                                     TScriptAccessor accessor, std::int32_t param_count,
                                     std::span<const VarType> param_types, VarType result_type,
                                     void* data = nullptr);
  virtual void RegisterIndexedSetter(TClassRef class_ref, std::string_view identifier,
                                     TScriptAccessor accessor, std::int32_t param_count,
                                     std::span<const VarType> param_types, void* data = nullptr);
  virtual void RegisterDefaultIndexedGetter(TClassRef class_ref, TScriptAccessor accessor,
                                            std::int32_t param_count, std::span<const VarType> param_types,
                                            VarType result_type, void* data = nullptr);
  virtual void RegisterDefaultIndexedSetter(TClassRef class_ref, TScriptAccessor accessor,
                                            std::int32_t param_count, std::span<const VarType> param_types,
                                            void* data = nullptr);
  void RegisterInterfaceGetter(const TGuid& interface_id, std::string_view identifier,
                               TScriptAccessor accessor, std::int32_t param_count,
                               std::span<const VarType> param_types, VarType result_type, void* data);
  virtual void RegisterFunction(std::string_view unit_name, std::string_view identifier,
                                TScriptAccessor accessor, std::int32_t param_count,
                                std::span<const VarType> param_types, VarType result_type,
                                void* data = nullptr);
  virtual void RegisterDirectMethod(TClassRef class_ref, std::string_view identifier, TDirectMethodCode code,
                                    std::int32_t param_count, std::span<const VarType> param_types,
                                    VarType result_type, std::uint8_t call_flags, void* data = nullptr);
  // Fields beyond 33, or lying outside the record size, are refused (std::invalid_argument).
  virtual void RegisterRecordType(std::string_view unit_name, std::string_view identifier,
                                  std::int32_t record_size, std::span<const TScriptRecField> fields,
                                  TRecordCreateHook create_hook, TRecordDestroyHook destroy_hook,
                                  TRecordOtherHook other_hook, void* data = nullptr);
  virtual void RegisterRecordGetter(std::string_view unit_name, std::string_view record_type_name,
                                    std::string_view identifier, TScriptAccessor accessor,
                                    std::int32_t param_count, std::span<const VarType> param_types,
                                    VarType result_type, void* data = nullptr);
  virtual void RegisterRecordSetter(std::string_view unit_name, std::string_view record_type_name,
                                    std::string_view identifier, TScriptAccessor accessor,
                                    std::int32_t param_count, std::span<const VarType> param_types,
                                    void* data = nullptr);
  virtual void RegisterConstant(std::string_view unit_name, std::string_view identifier, const Variant& value,
                                void* data = nullptr);
  virtual void RegisterExternalFunction(std::string_view unit_name, std::string_view identifier,
                                        void* module_handle, std::string_view library_name,
                                        std::string_view function_name, std::int32_t function_index,
                                        std::int32_t param_count, std::span<const VarType> param_types,
                                        VarType result_type, void* data = nullptr);
  // The descriptor's fields go into the new entry's own descriptor (the caller keeps its copy).
  virtual void RegisterSourceFunction(const TScriptFunctionDesc& desc, void* data = nullptr);
  virtual void RegisterEventType(std::string_view unit_name, std::string_view identifier,
                                 TClassRef event_class, void* handler_code, TEventHandlerFactory factory,
                                 void* data = nullptr);
  virtual void RegisterEvent(std::string_view unit_name, TClassRef class_ref, std::string_view identifier,
                             void* data = nullptr);
  // Error 111 when the unit already holds a variable of that name; the list is then unchanged.
  virtual void RegisterSourceVariable(std::string_view unit_name, std::string_view identifier,
                                      std::string_view type_name, VarType type_code, const Variant& value,
                                      const ScriptDataTypeRef& data_type);
  virtual void RegisterGetHandler(TScriptGetHandler handler);
  virtual void RegisterSetHandler(TScriptSetHandler handler);
  // Record declarations of script units: the compiler builds the type and appends it here.
  void AppendRecordType(TScriptRecordRef record_type);

  // ---- State, for the unit compiler, script forms and tests ----
  bool Sorted() const { return sorted_; }
  const TScriptIdentifierList<TScriptSrcUnit>& SourceUnits() const { return source_units_; }
  const TScriptIdentifierList<TScriptSrcFunction>& SourceFunctions() const { return source_functions_; }
  const TScriptVarList& SourceVariables() const { return source_variables_; }
  TScriptVarList& SourceVariables() { return source_variables_; }
  const TScriptIdentifierList<TScriptClass>& SourceClasses() const { return source_classes_; }
  const TScriptIdentifierList<TScriptRecord, TScriptRecordRef>& RecordTypes() const { return record_types_; }
  const TScriptIdentifierList<TScriptExtFunction>& ExternalFunctions() const { return external_functions_; }
  const TScriptIdentifierList<TScriptConst>& Constants() const { return constants_; }
  const TScriptIdentifierList<TScriptMethod>& MemberGetters() const { return member_getters_; }
  const TScriptIdentifierList<TScriptClass>& ClassReferences() const { return class_references_; }

 protected:
  // Member access on a host object, an interface or an automation object. Each returns whether it
  // found (or stored) the member.
  virtual bool GetMember(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                         TScriptArgs& args);
  virtual bool SetMember(TScriptExpression* interpreter, std::string_view identifier, const Variant& value,
                         TScriptArgs& args);
  virtual bool GetIndexedMember(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                                TScriptArgs& args);
  virtual bool SetIndexedMember(TScriptExpression* interpreter, std::string_view identifier,
                                const Variant& value, TScriptArgs& args);
  virtual bool GetInterfaceMember(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                                  TScriptArgs& args);
  virtual bool CallDirectMethod(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                                TScriptArgs& args);
  virtual bool GetAutomationMember(TScriptExpression* interpreter, std::string_view identifier,
                                   Variant& value, TScriptArgs& args);
  virtual bool SetAutomationMember(TScriptExpression* interpreter, std::string_view identifier,
                                   const Variant& value, TScriptArgs& args);
  // Whether an interface target provides the interface (script_interface.h).
  virtual bool SupportsInterface(void* target, const TGuid& interface_id);

  // Notes on the interpreter (when there is one) that its run reached something beyond its own
  // text: what a host registered, a library, an automation object, a host object.
  static void NoteOutsideReached(TScriptExpression* interpreter);

  bool GetRecordMember(TScriptExpression* interpreter, TScriptRecHolder& holder, std::string_view identifier,
                       Variant& value, TScriptArgs& args);
  bool SetRecordMember(TScriptExpression* interpreter, TScriptRecHolder& holder, std::string_view identifier,
                       const Variant& value, TScriptArgs& args);

 private:
  // Sets ResolvedName, announces the entry, checks the arguments and calls the accessor.
  void UseEntry(TScriptExpression* interpreter, std::string_view identifier, const TScriptAccessor& accessor,
                std::int32_t param_count, std::span<const VarType> param_types, void* data, Variant& value,
                TScriptArgs& args, bool announce = true);
  bool GetWithoutTarget(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                        TScriptArgs& args);
  bool GetCommonTail(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                     TScriptArgs& args);
  bool CallAutomationCreator(TScriptExpression* interpreter, std::string_view identifier, Variant& value,
                             TScriptArgs& args);
  void EnsureSorted() {
    if (!sorted_) SortEntries();
  }
  // Finds the method of that name in a sorted method list whose class fits the target.
  TScriptMethod* FindFittingMethod(const TScriptIdentifierList<TScriptMethod>& list,
                                   std::string_view identifier, const TScriptArgs& args) const;

  TScriptIdentifierList<TScriptSrcUnit> source_units_;
  TScriptIdentifierList<TScriptIdentifier> external_units_;
  TScriptIdentifierList<TScriptMethod> member_getters_;
  TScriptIdentifierList<TScriptMethod> member_setters_;
  TScriptIdentifierList<TScriptMethod> indexed_getters_;
  TScriptIdentifierList<TScriptMethod> indexed_setters_;
  TScriptIdentifierList<TScriptMethod> default_indexed_getters_;
  TScriptIdentifierList<TScriptMethod> default_indexed_setters_;
  TScriptIdentifierList<TScriptIntfMethod> interface_getters_;
  TScriptIdentifierList<TScriptDMethod> direct_methods_;
  TScriptIdentifierList<TScriptClass> class_references_;
  TScriptIdentifierList<TScriptConst> constants_;
  TScriptIdentifierList<TScriptMethod> functions_;
  TScriptIdentifierList<TScriptRecord, TScriptRecordRef> record_types_;
  TScriptIdentifierList<TScriptRecMethod> record_getters_;
  TScriptIdentifierList<TScriptRecMethod> record_setters_;
  std::vector<TScriptGetHandler> get_handlers_;
  std::vector<TScriptSetHandler> set_handlers_;
  TScriptIdentifierList<TScriptSrcFunction> source_functions_;
  TScriptIdentifierList<TScriptExtFunction> external_functions_;
  TScriptIdentifierList<TScriptEventDesc> event_types_;
  TScriptIdentifierList<TScriptClass> events_;
  TScriptVarList source_variables_;
  TScriptIdentifierList<TScriptClass> source_classes_;
  bool sorted_ = false;
};

// The process-wide registry that every interpreter consults after its own; created on first use,
// kept until the program ends. Nothing in this system registers into it.
TScriptAdapter* GlobalAdapter();

}  // namespace interpreter
