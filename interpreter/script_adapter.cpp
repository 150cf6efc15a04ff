// The registry as a container: lists, registration, clearing, sorting and copying, and the lookups
// the unit compiler and the script forms ask for.

#include "interpreter/script_adapter.h"

#include <algorithm>
#include <stdexcept>

#include "interpreter/error_table.h"
#include "interpreter/script_error.h"
#include "interpreter/script_records.h"
#include "platform/text/blanks.h"

namespace interpreter {

namespace {

// Validates a parameter declaration and copies the given types into the entry's 33 slots from the
// first; the slots behind them stay 0.
void CopyParameters(std::int32_t param_count, std::span<const VarType> types, std::int8_t& count_out,
                    TParamTypes& types_out) {
  // param_count ranges from -1 (any count, see CheckArguments) to 33, and the types must fit the
  // slots. The count stored as int8 always fits; an invalid declaration throws before the caller
  // appends anything.
  if (param_count < -1 || param_count > kScriptArgLimit || types.size() > types_out.size())
    throw std::invalid_argument("a registered routine takes at most 33 parameters");
  count_out = static_cast<std::int8_t>(param_count);
  // Zero slots are what CheckArguments later copies into ArgTypes past the declared types.
  types_out.fill(0);
  std::copy(types.begin(), types.end(), types_out.begin());
}

// Fills the fields every entry shares; callers set the rest.
template <class Entry>
std::unique_ptr<Entry> NewEntry(std::string_view unit_name, std::string_view identifier, void* data) {
  auto e = std::make_unique<Entry>();
  e->UnitName = unit_name;
  e->Identifier = identifier;
  e->Data = data;
  return e;
}

}  // namespace

// LeftmostMatch is set on the five lists searched by member name; the other lists keep their
// default.
TScriptAdapter::TScriptAdapter() {
  member_getters_.LeftmostMatch = true;
  member_setters_.LeftmostMatch = true;
  indexed_getters_.LeftmostMatch = true;
  indexed_setters_.LeftmostMatch = true;
  interface_getters_.LeftmostMatch = true;
}

// Clearing every list runs whatever cleanup the lists do for their entries.
TScriptAdapter::~TScriptAdapter() {
  ClearAllEntries();
}

// ---- Clearing, sorting ----

void TScriptAdapter::ClearSourceEntries() {
  // Only entries that come from script source; host registrations stay, so the source parts can be
  // dropped and registered again.
  source_units_.Clear();
  source_functions_.Clear();
  source_variables_.Clear();
  source_classes_.Clear();
}

// Handler vectors are plain vectors, cleared with clear().
void TScriptAdapter::ClearRegisteredEntries() {
  external_units_.Clear();
  member_getters_.Clear();
  member_setters_.Clear();
  indexed_getters_.Clear();
  indexed_setters_.Clear();
  default_indexed_getters_.Clear();
  default_indexed_setters_.Clear();
  interface_getters_.Clear();
  direct_methods_.Clear();
  class_references_.Clear();
  constants_.Clear();
  functions_.Clear();
  record_getters_.Clear();
  record_setters_.Clear();
  record_types_.Clear();
  get_handlers_.clear();
  set_handlers_.clear();
  external_functions_.Clear();
  event_types_.Clear();
  events_.Clear();
}

void TScriptAdapter::ClearAllEntries() {
  ClearSourceEntries();
  ClearRegisteredEntries();
}

// Only these eight lists are sorted and searched by name. The others keep registration order and
// are searched with FindFirst or linear scans, where the first registration wins.
void TScriptAdapter::SortEntries() {
  constants_.SortByName();
  class_references_.SortByName();
  functions_.SortByName();
  member_getters_.SortByName();
  interface_getters_.SortByName();
  member_setters_.SortByName();
  indexed_getters_.SortByName();
  indexed_setters_.SortByName();
  sorted_ = true;
}

// ---- Registration ----

void TScriptAdapter::RegisterSourceUnit(std::string_view identifier, std::string_view source_text,
                                        std::string_view used_units, void* data) {
  // An existing entry is reused; a new one is appended first and then filled below.
  TScriptSrcUnit* unit = source_units_.FindFirst(identifier);
  if (unit == nullptr) unit = &source_units_.Append(std::make_unique<TScriptSrcUnit>());
  // The first text registered for a name stays, with its data and used units.
  if (!unit->SourceText.empty()) return;

  // Up to 33 used-unit names; unused slots stay empty strings.
  std::array<std::string, kScriptArgLimit> names;
  int count = 0;
  // used_units is a comma list whose pieces are trimmed of control blanks: "A, B" gives the names
  // A and B.
  while (!used_units.empty()) {
    const std::size_t comma = used_units.find(',');
    const std::string_view piece =
        platform::text::Trim(used_units.substr(0, comma), platform::text::Blank::kControl);
    // An empty piece ends the list, so "A,,B" records only A.
    if (piece.empty()) break;
    // The 34th name raises before it would be written.
    if (count == kScriptArgLimit)
      RaiseInterpreterError(errc::InternalError, -1,
                            "Unit '" + std::string(identifier) + "' uses more than 33 units");
    names[count++] = piece;
    // No comma means this was the last piece.
    if (comma == std::string_view::npos) break;
    used_units.remove_prefix(comma + 1);
  }
  unit->Identifier = identifier;
  unit->SourceText = source_text;
  unit->Data = data;
  // Empty slots mark the end of the list; CopyAdapter stops there when it joins the names again.
  unit->UsedUnits = std::move(names);
}

// External units are names only; IsUnitKnown checks them next to the source units.
void TScriptAdapter::RegisterExternalUnit(std::string_view identifier, void* data) {
  external_units_.Append(NewEntry<TScriptIdentifier>({}, identifier, data));
}

void TScriptAdapter::RegisterClassReference(std::string_view unit_name, TClassRef class_ref,
                                            std::string_view identifier, void* data) {
  auto e = NewEntry<TScriptClass>(unit_name, identifier, data);
  e->ClassRef = class_ref;
  class_references_.Append(std::move(e));
  // Each registration into a sorted list clears sorted_ so the next resolve sorts again.
  sorted_ = false;
}

namespace {
// Shared by the member, indexed, default-indexed and function registrations. CopyParameters may
// throw before the entry is returned, so a bad declaration adds nothing.
std::unique_ptr<TScriptMethod> NewMethod(TClassRef class_ref, std::string_view unit_name,
                                         std::string_view identifier, TScriptAccessor accessor,
                                         std::int32_t param_count, std::span<const VarType> param_types,
                                         VarType result_type, void* data) {
  auto e = NewEntry<TScriptMethod>(unit_name, identifier, data);
  CopyParameters(param_count, param_types, e->ParamCount, e->ParamTypes);
  e->ClassRef = class_ref;
  e->ResultType = result_type;
  e->Accessor = std::move(accessor);
  return e;
}
}  // namespace

void TScriptAdapter::RegisterMemberGetter(TClassRef class_ref, std::string_view identifier,
                                          TScriptAccessor accessor, std::int32_t param_count,
                                          std::span<const VarType> param_types, VarType result_type,
                                          void* data) {
  member_getters_.Append(
      NewMethod(class_ref, {}, identifier, std::move(accessor), param_count, param_types, result_type, data));
  sorted_ = false;
}

void TScriptAdapter::RegisterMemberSetter(TClassRef class_ref, std::string_view identifier,
                                          TScriptAccessor accessor, std::int32_t param_count,
                                          std::span<const VarType> param_types, void* data) {
  // Setters store result type 0.
  member_setters_.Append(
      NewMethod(class_ref, {}, identifier, std::move(accessor), param_count, param_types, 0, data));
  sorted_ = false;
}

void TScriptAdapter::RegisterIndexedGetter(TClassRef class_ref, std::string_view identifier,
                                           TScriptAccessor accessor, std::int32_t param_count,
                                           std::span<const VarType> param_types, VarType result_type,
                                           void* data) {
  indexed_getters_.Append(
      NewMethod(class_ref, {}, identifier, std::move(accessor), param_count, param_types, result_type, data));
  sorted_ = false;
}

void TScriptAdapter::RegisterIndexedSetter(TClassRef class_ref, std::string_view identifier,
                                           TScriptAccessor accessor, std::int32_t param_count,
                                           std::span<const VarType> param_types, void* data) {
  indexed_setters_.Append(
      NewMethod(class_ref, {}, identifier, std::move(accessor), param_count, param_types, 0, data));
  sorted_ = false;
}

void TScriptAdapter::RegisterDefaultIndexedGetter(TClassRef class_ref, TScriptAccessor accessor,
                                                  std::int32_t param_count,
                                                  std::span<const VarType> param_types, VarType result_type,
                                                  void* data) {
  // Default indexed entries carry an empty identifier; their list is not sorted, so sorted_ is
  // left alone.
  default_indexed_getters_.Append(
      NewMethod(class_ref, {}, {}, std::move(accessor), param_count, param_types, result_type, data));
}

void TScriptAdapter::RegisterDefaultIndexedSetter(TClassRef class_ref, TScriptAccessor accessor,
                                                  std::int32_t param_count,
                                                  std::span<const VarType> param_types, void* data) {
  default_indexed_setters_.Append(
      NewMethod(class_ref, {}, {}, std::move(accessor), param_count, param_types, 0, data));
}

// Interface getters also store the interface id next to the name.
void TScriptAdapter::RegisterInterfaceGetter(const TGuid& interface_id, std::string_view identifier,
                                             TScriptAccessor accessor, std::int32_t param_count,
                                             std::span<const VarType> param_types, VarType result_type,
                                             void* data) {
  auto e = NewEntry<TScriptIntfMethod>({}, identifier, data);
  CopyParameters(param_count, param_types, e->ParamCount, e->ParamTypes);
  e->InterfaceId = interface_id;
  e->ResultType = result_type;
  e->Accessor = std::move(accessor);
  interface_getters_.Append(std::move(e));
  sorted_ = false;
}

void TScriptAdapter::RegisterFunction(std::string_view unit_name, std::string_view identifier,
                                      TScriptAccessor accessor, std::int32_t param_count,
                                      std::span<const VarType> param_types, VarType result_type, void* data) {
  // Functions belong to no class, so ClassRef is null.
  functions_.Append(NewMethod(nullptr, unit_name, identifier, std::move(accessor), param_count, param_types,
                              result_type, data));
  sorted_ = false;
}

void TScriptAdapter::RegisterDirectMethod(TClassRef class_ref, std::string_view identifier,
                                          TDirectMethodCode code, std::int32_t param_count,
                                          std::span<const VarType> param_types, VarType result_type,
                                          std::uint8_t call_flags, void* data) {
  // direct_methods_ is not among the sorted lists, so sorted_ stays as it is.
  auto e = NewEntry<TScriptDMethod>({}, identifier, data);
  CopyParameters(param_count, param_types, e->ParamCount, e->ParamTypes);
  e->ClassRef = class_ref;
  e->DirectResultType = result_type;
  e->CallFlags = call_flags;
  e->Code = code;
  direct_methods_.Append(std::move(e));
}

void TScriptAdapter::RegisterRecordType(std::string_view unit_name, std::string_view identifier,
                                        std::int32_t record_size, std::span<const TScriptRecField> fields,
                                        TRecordCreateHook create_hook, TRecordDestroyHook destroy_hook,
                                        TRecordOtherHook other_hook, void* data) {
  // Every check throws before the type is appended, so a bad declaration leaves the registry
  // unchanged.
  if (fields.size() > static_cast<std::size_t>(kScriptArgLimit))
    throw std::invalid_argument("a record type has at most 33 fields");
  if (record_size < 0) throw std::invalid_argument("negative record size");
  auto e = std::make_shared<TScriptRecord>();
  e->UnitName = unit_name;
  e->Identifier = identifier;
  e->Data = data;
  e->RecordSize = record_size;
  e->CreateHook = create_hook;
  e->DestroyHook = destroy_hook;
  e->OtherHook = other_hook;
  for (const TScriptRecField& f : fields) {
    // Every field must lie inside the block; values and text references need pointer alignment.
    const std::int32_t storage = RecordFieldStorage(f.TypeCode);
    // Fields of 8 bytes or more need an offset that is a multiple of 8: a 16-byte record accepts
    // an 8-byte field at offset 8 but not at offset 12. A 4-byte field at offset 12 fits.
    const bool aligned = storage < 8 || f.Offset % 8 == 0;
    // The sum is taken in 64 bits, so a huge offset cannot wrap past the size check.
    if (f.Offset < 0 || std::int64_t{f.Offset} + storage > record_size || !aligned)
      throw std::invalid_argument("record field '" + f.Identifier + "' lies outside its record");
    // FieldCount stays within the 33 slots because the field count was checked above.
    TScriptRecField& copy = e->Fields[e->FieldCount++];
    copy.Identifier = f.Identifier;
    copy.Offset = f.Offset;
    copy.TypeCode = f.TypeCode;
  }
  record_types_.Append(std::move(e));
}

void TScriptAdapter::AppendRecordType(TScriptRecordRef record_type) {
  // Appends an already built type without the checks RegisterRecordType makes.
  record_types_.Append(std::move(record_type));
}

namespace {
// Like NewMethod, but binds to a record type instead of a class.
std::unique_ptr<TScriptRecMethod> NewRecMethod(TScriptRecordRef record_type, std::string_view unit_name,
                                               std::string_view identifier, TScriptAccessor accessor,
                                               std::int32_t param_count, std::span<const VarType> param_types,
                                               VarType result_type, void* data) {
  auto e = NewEntry<TScriptRecMethod>(unit_name, identifier, data);
  CopyParameters(param_count, param_types, e->ParamCount, e->ParamTypes);
  e->RecordType = std::move(record_type);
  e->ResultType = result_type;
  e->Accessor = std::move(accessor);
  return e;
}
}  // namespace

void TScriptAdapter::RegisterRecordGetter(std::string_view unit_name, std::string_view record_type_name,
                                          std::string_view identifier, TScriptAccessor accessor,
                                          std::int32_t param_count, std::span<const VarType> param_types,
                                          VarType result_type, void* data) {
  // The type name is resolved now, so a getter registered before its record type keeps a null type
  // and never matches in GetRecordMember.
  record_getters_.Append(NewRecMethod(FindRecordTypeRef(record_type_name), unit_name, identifier,
                                      std::move(accessor), param_count, param_types, result_type, data));
}

void TScriptAdapter::RegisterRecordSetter(std::string_view unit_name, std::string_view record_type_name,
                                          std::string_view identifier, TScriptAccessor accessor,
                                          std::int32_t param_count, std::span<const VarType> param_types,
                                          void* data) {
  // Setters store result type 0.
  record_setters_.Append(NewRecMethod(FindRecordTypeRef(record_type_name), unit_name, identifier,
                                      std::move(accessor), param_count, param_types, 0, data));
}

void TScriptAdapter::RegisterConstant(std::string_view unit_name, std::string_view identifier,
                                      const Variant& value, void* data) {
  auto e = NewEntry<TScriptConst>(unit_name, identifier, data);
  e->Value = value;
  constants_.Append(std::move(e));
  sorted_ = false;
}

void TScriptAdapter::RegisterExternalFunction(std::string_view unit_name, std::string_view identifier,
                                              void* module_handle, std::string_view library_name,
                                              std::string_view function_name, std::int32_t function_index,
                                              std::int32_t param_count, std::span<const VarType> param_types,
                                              VarType result_type, void* data) {
  auto e = NewEntry<TScriptExtFunction>(unit_name, identifier, data);
  // The count goes through a local because it is stored in the descriptor, which also gets copies
  // of the unit name and identifier.
  std::int8_t count = 0;
  CopyParameters(param_count, param_types, count, e->Desc.ParamTypes);
  e->Desc.UnitName = unit_name;
  e->Desc.Identifier = identifier;
  e->Desc.ParamCount = count;
  e->Desc.ResultType = result_type;
  e->ModuleHandle = module_handle;
  e->LibraryName = library_name;
  e->FunctionName = function_name;
  e->FunctionIndex = function_index;
  external_functions_.Append(std::move(e));
}

void TScriptAdapter::RegisterSourceFunction(const TScriptFunctionDesc& desc, void* data) {
  // Source functions need a count from 0 to 33; unlike registered routines, -1 is refused.
  if (desc.ParamCount < 0 || desc.ParamCount > kScriptArgLimit)
    throw std::invalid_argument("a source function takes at most 33 parameters");
  auto e = NewEntry<TScriptSrcFunction>(desc.UnitName, desc.Identifier, data);
  e->Desc = desc;
  source_functions_.Append(std::move(e));
}

void TScriptAdapter::RegisterEventType(std::string_view unit_name, std::string_view identifier,
                                       TClassRef event_class, void* handler_code,
                                       TEventHandlerFactory factory, void* data) {
  auto e = NewEntry<TScriptEventDesc>(unit_name, identifier, data);
  e->EventClass = event_class;
  e->HandlerCode = handler_code;
  // The factory is what NewEventHandler later calls to build the handler's data.
  e->Factory = std::move(factory);
  event_types_.Append(std::move(e));
}

// Events are stored as class entries; IsEventProperty matches them by class and property name.
void TScriptAdapter::RegisterEvent(std::string_view unit_name, TClassRef class_ref,
                                   std::string_view identifier, void* data) {
  auto e = NewEntry<TScriptClass>(unit_name, identifier, data);
  e->ClassRef = class_ref;
  events_.Append(std::move(e));
}

void TScriptAdapter::RegisterSourceVariable(std::string_view unit_name, std::string_view identifier,
                                            std::string_view type_name, VarType type_code,
                                            const Variant& value, const ScriptDataTypeRef& data_type) {
  source_variables_.DeclareVariable(unit_name, identifier, type_name, type_code, value, data_type);
}

void TScriptAdapter::RegisterGetHandler(TScriptGetHandler handler) {
  // Handlers are consulted in the order they were registered.
  get_handlers_.push_back(std::move(handler));
}
void TScriptAdapter::RegisterSetHandler(TScriptSetHandler handler) {
  set_handlers_.push_back(std::move(handler));
}

void TScriptAdapter::RegisterSourceClass(std::unique_ptr<TScriptClass> entry) {
  source_classes_.Append(std::move(entry));
}

TScriptClass* TScriptAdapter::FindSourceClass(std::string_view identifier) {
  return source_classes_.FindLastInUnit({}, identifier);
}

// ---- Copying ----

void TScriptAdapter::CopyAdapter(const TScriptAdapter& source) {
  // A copy onto itself returns at once. Entries are appended through the Register functions, so
  // their checks and the sorted_ resets run again, and the entries this adapter already holds are
  // kept.
  if (&source == this) return;
  auto copy_methods = [](const TScriptIdentifierList<TScriptMethod>& list, auto&& reg) {
    for (const auto& e : list) reg(*e);
  };
  copy_methods(source.member_getters_, [&](const TScriptMethod& e) {
    RegisterMemberGetter(e.ClassRef, e.Identifier, e.Accessor, e.ParamCount, e.ParamTypes, e.ResultType,
                         e.Data);
  });
  copy_methods(source.member_setters_, [&](const TScriptMethod& e) {
    RegisterMemberSetter(e.ClassRef, e.Identifier, e.Accessor, e.ParamCount, e.ParamTypes, e.Data);
  });
  copy_methods(source.indexed_getters_, [&](const TScriptMethod& e) {
    RegisterIndexedGetter(e.ClassRef, e.Identifier, e.Accessor, e.ParamCount, e.ParamTypes, e.ResultType,
                          e.Data);
  });
  copy_methods(source.indexed_setters_, [&](const TScriptMethod& e) {
    RegisterIndexedSetter(e.ClassRef, e.Identifier, e.Accessor, e.ParamCount, e.ParamTypes, e.Data);
  });
  copy_methods(source.default_indexed_getters_, [&](const TScriptMethod& e) {
    RegisterDefaultIndexedGetter(e.ClassRef, e.Accessor, e.ParamCount, e.ParamTypes, e.ResultType, e.Data);
  });
  copy_methods(source.default_indexed_setters_, [&](const TScriptMethod& e) {
    RegisterDefaultIndexedSetter(e.ClassRef, e.Accessor, e.ParamCount, e.ParamTypes, e.Data);
  });
  for (const auto& e : source.interface_getters_)
    RegisterInterfaceGetter(e->InterfaceId, e->Identifier, e->Accessor, e->ParamCount, e->ParamTypes,
                            e->ResultType, e->Data);
  for (const auto& e : source.direct_methods_)
    RegisterDirectMethod(e->ClassRef, e->Identifier, e->Code, e->ParamCount, e->ParamTypes,
                         e->DirectResultType, e->CallFlags, e->Data);
  copy_methods(source.functions_, [&](const TScriptMethod& e) {
    RegisterFunction(e.UnitName, e.Identifier, e.Accessor, e.ParamCount, e.ParamTypes, e.ResultType, e.Data);
  });
  for (const auto& e : source.external_units_) RegisterExternalUnit(e->Identifier, e->Data);
  for (const auto& e : source.class_references_) {
    RegisterClassReference(e->UnitName, e->ClassRef, e->Identifier, e->Data);
    // The entry just appended is the last one; its class variables are copied from the source
    // entry.
    class_references_[class_references_.Count() - 1].Variables.CopyVariables(e->Variables);
  }
  for (const auto& e : source.source_functions_) RegisterSourceFunction(e->Desc, e->Data);
  // Used units are joined back into a comma list that RegisterSourceUnit parses again. A unit that
  // already has text here keeps its own text.
  for (const auto& e : source.source_units_) {
    std::string used;
    for (const std::string& name : e->UsedUnits) {
      if (name.empty()) break;
      if (!used.empty()) used += ',';
      used += name;
    }
    RegisterSourceUnit(e->Identifier, e->SourceText, used, e->Data);
  }
  for (const auto& e : source.constants_) RegisterConstant(e->UnitName, e->Identifier, e->Value, e->Data);
  // Record types are copied before the record getters and setters, whose registrations look their
  // types up by name. If this adapter already held a type of that name, they bind to the one found
  // first.
  for (const auto& e : source.record_types_)
    RegisterRecordType(
        e->UnitName, e->Identifier, e->RecordSize,
        std::span<const TScriptRecField>(e->Fields.data(), static_cast<std::size_t>(e->FieldCount)),
        e->CreateHook, e->DestroyHook, e->OtherHook, e->Data);
  // A getter or setter without a type passes an empty type name.
  auto record_type_name = [](const TScriptRecMethod& e) {
    return e.RecordType ? std::string_view(e.RecordType->Identifier) : std::string_view();
  };
  for (const auto& e : source.record_getters_)
    RegisterRecordGetter(e->UnitName, record_type_name(*e), e->Identifier, e->Accessor, e->ParamCount,
                         e->ParamTypes, e->ResultType, e->Data);
  for (const auto& e : source.record_setters_)
    RegisterRecordSetter(e->UnitName, record_type_name(*e), e->Identifier, e->Accessor, e->ParamCount,
                         e->ParamTypes, e->Data);
  for (const auto& e : source.external_functions_)
    RegisterExternalFunction(e->UnitName, e->Identifier, e->ModuleHandle, e->LibraryName, e->FunctionName,
                             e->FunctionIndex, e->Desc.ParamCount, e->Desc.ParamTypes, e->Desc.ResultType,
                             e->Data);
  for (const auto& e : source.event_types_)
    RegisterEventType(e->UnitName, e->Identifier, e->EventClass, e->HandlerCode, e->Factory, e->Data);
  for (const auto& e : source.events_) RegisterEvent(e->UnitName, e->ClassRef, e->Identifier, e->Data);
  for (const auto& h : source.get_handlers_) RegisterGetHandler(h);
  for (const auto& h : source.set_handlers_) RegisterSetHandler(h);
}

// ---- Lookups for the unit compiler, statements and script forms ----

const TScriptFunctionDesc* TScriptAdapter::FindSourceFunction(std::string_view unit_name,
                                                              std::string_view function_name,
                                                              std::string_view class_name) {
  // The list is searched from the newest entry back, so the latest registration of a name wins. If
  // nothing is found in the given unit and no class name was given, the search repeats over all
  // units; with a class name it does not.
  for (;;) {
    // Counts from Count()-1 down to 0; an empty list runs no iterations.
    for (std::size_t i = source_functions_.Count(); i-- > 0;) {
      const TScriptFunctionDesc& d = source_functions_[i].Desc;
      if (SameIdentifier(d.Identifier, function_name) &&
          (class_name.empty() || SameIdentifier(d.ClassIdentifier, class_name)) &&
          (unit_name.empty() || SameIdentifier(d.UnitName, unit_name)))
        return &d;
    }
    // A function of the current unit is preferred; failing that, any unit's.
    if (unit_name.empty() || !class_name.empty()) return nullptr;
    unit_name = {};
  }
}

// An unknown unit yields empty text, which looks the same as a unit registered with empty text.
void TScriptAdapter::UnitSourceText(std::string_view unit_name, std::string& text) {
  const TScriptSrcUnit* unit = source_units_.FindFirst(unit_name);
  if (unit != nullptr) {
    text = unit->SourceText;
  } else {
    text.clear();
  }
}

// Known means registered either as a source unit or as an external unit.
bool TScriptAdapter::IsUnitKnown(std::string_view unit_name) {
  return source_units_.FindFirst(unit_name) != nullptr || external_units_.FindFirst(unit_name) != nullptr;
}

TScriptRecord* TScriptAdapter::FindRecordType(std::string_view name) const {
  return record_types_.FindFirst(name);
}

// A linear scan that returns the first type with that name as a shared reference, or null.
TScriptRecordRef TScriptAdapter::FindRecordTypeRef(std::string_view name) const {
  for (const TScriptRecordRef& r : record_types_)
    if (SameIdentifier(r->Identifier, name)) return r;
  return nullptr;
}

// True when the object's class inherits from some registered event's class and that event has this
// property name; a null object gives false.
bool TScriptAdapter::IsEventProperty(ScriptObject* object, std::string_view property_name) {
  if (object == nullptr) return false;
  const ScriptClassInfo* cls = object->ClassInfo();
  for (const auto& e : events_)
    if (InheritsFrom(cls, e->ClassRef) && SameIdentifier(e->Identifier, property_name)) return true;
  return false;
}

TMethodRef TScriptAdapter::NewEventHandler(std::string_view unit_name, std::string_view function_name,
                                           std::string_view event_type_name, TScriptExpression* owner,
                                           ScriptObject* object, std::string_view property_name) {
  // An unknown event type, or one without a factory, gives an empty method reference.
  const TScriptEventDesc* e = event_types_.FindFirst(event_type_name);
  if (e == nullptr || !e->Factory) return {};
  return TMethodRef{e->HandlerCode, e->Factory(owner, object, unit_name, function_name, property_name)};
}

TScriptAdapter* GlobalAdapter() {
  // A function-local static, built on the first call and destroyed at exit, when its destructor
  // clears every entry.
  static TScriptAdapter global;
  return &global;
}

}  // namespace interpreter
