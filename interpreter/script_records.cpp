/*
 * Lays out script records as raw byte blocks. AddRecordField places each declared field at the
 * current RecordSize. TScriptRecHolder allocates a block of that size and constructs, initialises
 * and releases the fields in it. ReadRecordField and WriteRecordField convert between a field and
 * a Variant according to the field's type code. A value field holds a Variant built in place, a
 * text field holds an owned std::string pointer that is null for empty text, and any other field
 * holds plain bytes. CopyFieldsInto copies a record field by field into a holder of its own.
 */
#include "interpreter/script_records.h"

#include <cstring>
#include <new>
#include <string>

#include "interpreter/error_table.h"
#include "interpreter/nesting_limit.h"
#include "interpreter/same_identifier.h"
#include "interpreter/script_error.h"
#include "platform/variant/conversion.h"
#include "platform/variant/custom_kinds.h"

namespace interpreter {

namespace pv = platform::variant;

namespace {

// varEmpty is the type code that AddRecordField gives to every field it declares.
bool IsValueField(VarType code) {
  return code == pv::varEmpty || code == pv::varVariant;
}
bool IsTextField(VarType code) {
  return code == pv::varOleStr || code == pv::varString;
}

// std::launder is needed because each Variant was made by placement new inside the byte block, not
// declared as an object.
Variant* ValueAt(std::byte* block, std::int32_t offset) {
  return std::launder(reinterpret_cast<Variant*>(block + offset));
}
const Variant* ValueAt(const std::byte* block, std::int32_t offset) {
  return std::launder(reinterpret_cast<const Variant*>(block + offset));
}

// A text field holds an owned std::string*, null for the empty text.
std::string*& TextAt(std::byte* block, std::int32_t offset) {
  return *std::launder(reinterpret_cast<std::string**>(block + offset));
}
const std::string* TextAt(const std::byte* block, std::int32_t offset) {
  return *std::launder(reinterpret_cast<std::string* const*>(block + offset));
}

// memcpy loads and stores avoid misaligned or type-punned access to the byte block.
template <class T>
T Load(const std::byte* block, std::int32_t offset) {
  T v;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}
template <class T>
void Store(std::byte* block, std::int32_t offset, T v) {
  std::memcpy(block + offset, &v, sizeof v);
}

}  // namespace

// Gives the number of bytes a field of this type code takes in a block; it returns 0 for codes the
// block cannot hold.
std::int32_t RecordFieldStorage(VarType code) {
  switch (code) {
    case pv::varEmpty:
    case pv::varVariant:
      return static_cast<std::int32_t>(sizeof(Variant));
    case pv::varSmallint:
      return 2;
    case pv::varInteger:
    case pv::varSingle:
    case pv::varBoolean:
      return 4;
    case pv::varDouble:
    case pv::varCurrency:
    case pv::varDate:
      return 8;
    case pv::varOleStr:
    case pv::varString:
      return static_cast<std::int32_t>(sizeof(std::string*));
    default:
      return 0;
  }
}

const TScriptRecField* TScriptRecord::FindField(std::string_view identifier) const {
  for (std::int32_t i = 0; i < FieldCount; ++i)
    if (SameIdentifier(Fields[i].Identifier, identifier)) return &Fields[i];
  return nullptr;
}

// Two layouts match when the size, the field count and every field's offset and type code agree;
// field names and data types are not compared.
bool SameRecordLayout(const TScriptRecord& a, const TScriptRecord& b) {
  if (&a == &b) return true;
  if (a.RecordSize != b.RecordSize || a.FieldCount != b.FieldCount) return false;
  for (std::int32_t i = 0; i < a.FieldCount; ++i)
    if (a.Fields[i].Offset != b.Fields[i].Offset || a.Fields[i].TypeCode != b.Fields[i].TypeCode)
      return false;
  return true;
}

TScriptRecHolder::TScriptRecHolder(TScriptRecordRef record_type)
    : type_name_(record_type->Identifier),
      type_(std::move(record_type)),
      block_(std::make_unique<std::byte[]>(static_cast<std::size_t>(type_->RecordSize))),
      size_(type_->RecordSize),
      field_count_(type_->FieldCount) {
  // A record type that holds itself, directly or through arrays, would nest without end.
  NestingLimit nesting;
  std::byte* block = block_.get();
  for (std::int32_t i = 0; i < field_count_; ++i) {
    const TScriptRecField& f = type_->Fields[i];
    // Every value field is built before anything can throw, so ReleaseFields can destroy all of
    // them on failure. The block starts zero-filled, because make_unique value-initialises it, and
    // text fields read those zero bytes as null.
    if (IsValueField(f.TypeCode)) new (block + f.Offset) Variant();
  }
  try {
    // A create hook replaces the default initialisation; the value fields have still been built as
    // empty Variants first.
    if (type_->CreateHook != nullptr) {
      type_->CreateHook(*type_, block);
      return;
    }
    for (std::int32_t i = 0; i < field_count_; ++i) {
      const TScriptRecField& f = type_->Fields[i];
      if (!IsValueField(f.TypeCode)) continue;
      Variant& v = *ValueAt(block, f.Offset);
      // Each value field starts as Null, and its declared data type, when it has one, then sets
      // its initial value.
      v = Variant::Null();
      if (f.DataType) f.DataType->InitValue(v);
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the fields are released here
    // before the exception is raised again.
    ReleaseFields();
    throw;
  }
}

TScriptRecHolder::~TScriptRecHolder() {
  // The destroy hook runs while the fields are still intact.
  if (type_->DestroyHook != nullptr) type_->DestroyHook(*type_, block_.get());
  ReleaseFields();
}

// Destroys each Variant field and deletes each text, setting its pointer back to null; the other
// fields need no work.
void TScriptRecHolder::ReleaseFields() noexcept {
  std::byte* block = block_.get();
  for (std::int32_t i = 0; i < field_count_; ++i) {
    const TScriptRecField& f = type_->Fields[i];
    if (IsValueField(f.TypeCode)) {
      ValueAt(block, f.Offset)->~Variant();
    } else if (IsTextField(f.TypeCode)) {
      std::string*& text = TextAt(block, f.Offset);
      delete text;
      text = nullptr;
    }
  }
}

// Swaps in a record type without touching the block. It returns true for the same type or the same
// layout, and false for null or a different layout.
bool TScriptRecHolder::RebindRecordType(const TScriptRecordRef& record_type) {
  if (!record_type) return false;
  if (record_type == type_) return true;
  if (!SameRecordLayout(*record_type, *type_)) return false;
  type_ = record_type;
  return true;
}

const TScriptRecField* TScriptRecHolder::FindField(std::string_view identifier) const {
  for (std::int32_t i = 0; i < field_count_; ++i)
    if (SameIdentifier(type_->Fields[i].Identifier, identifier)) return &type_->Fields[i];
  return nullptr;
}

void TScriptRecHolder::CopyFieldsInto(Variant& dest) const {
  NestingLimit nesting;
  // The source stays alive even when dest held its last reference.
  const pv::Ref<const TScriptRecHolder> keep_alive(this);
  TScriptRecHolder* target = RecordHolderOfValue(dest);
  if (target == this) return;
  if (target == nullptr) {
    // A value that holds no record receives a record of its own, never a share of this one.
    Variant fresh;
    NewRecordInstance(type_, fresh);
    CopyFieldsTo(*RecordHolderOfValue(fresh));
    dest = std::move(fresh);
    return;
  }
  // A target of another record type is accepted only when it has the same layout; otherwise the
  // copy raises TypeMismatch.
  if (target->type_ != type_ && !SameRecordLayout(*target->type_, *type_))
    RaiseInterpreterError(errc::TypeMismatch, -1);
  CopyFieldsTo(*target);
}

// The offsets come from this record's fields, so the target must have the same layout, which
// CopyFieldsInto checks before calling this.
void TScriptRecHolder::CopyFieldsTo(TScriptRecHolder& target) const {
  const std::byte* from = block_.get();
  std::byte* to = target.block_.get();
  for (std::int32_t i = 0; i < field_count_; ++i) {
    const TScriptRecField& f = type_->Fields[i];
    if (IsValueField(f.TypeCode)) {
      AssignValue(*ValueAt(to, f.Offset), *ValueAt(from, f.Offset));
    } else if (f.TypeCode == pv::varOleStr) {
      // The field holds a reference to its text: copy the text, never the reference.
      const std::string* text = TextAt(from, f.Offset);
      std::string*& dest_text = TextAt(to, f.Offset);
      // An empty source text frees the target's string, which keeps the rule that empty text is a
      // null pointer.
      if (text == nullptr || text->empty()) {
        delete dest_text;
        dest_text = nullptr;
      } else if (dest_text != nullptr) {
        *dest_text = *text;
      } else {
        dest_text = new std::string(*text);
      }
    } else {
      // The copy takes the smaller of TypeSize and the field's storage, so it never writes past
      // the field.
      const int bytes = std::min<int>(TypeSize(f.TypeCode), RecordFieldStorage(f.TypeCode));
      if (bytes > 0) std::memcpy(to + f.Offset, from + f.Offset, static_cast<std::size_t>(bytes));
    }
  }
}

void NewRecordInstance(const TScriptRecordRef& record_type, Variant& value) {
  value = Variant::FromCustomShared(RecordKindCode(), pv::MakeRef<TScriptRecHolder>(record_type));
}

TScriptRecHolder* RecordHolderOfValue(const Variant& value) {
  if (!IsRecordValue(value)) return nullptr;
  // Returns null for a value that is not a record.
  return dynamic_cast<TScriptRecHolder*>(value.RawShared());
}

TScriptRecHolder& RecordHolderOfTarget(void* target) {
  // The target is taken as a SharedPayload pointer. A null pointer, or one that is not a holder,
  // raises RecordObjectOrClassRequired.
  auto* holder =
      target != nullptr ? dynamic_cast<TScriptRecHolder*>(static_cast<pv::SharedPayload*>(target)) : nullptr;
  if (holder == nullptr) RaiseInterpreterError(errc::RecordObjectOrClassRequired, -1);
  return *holder;
}

std::byte* RecordDataOfHolder(void* target) {
  return RecordHolderOfTarget(target).Data();
}

// Serves as the declare callback for a record's var section, with the TScriptRecord as the target.
// Each field becomes a Variant slot at the current size: if a Variant takes V bytes, fields a, b
// and c get offsets 0, V and 2V, and RecordSize becomes 3V.
void AddRecordField(void* record_type, const std::string& unit_name, const std::string& identifier,
                    const std::string& type_name, VarType code, const Variant& value,
                    const ScriptDataTypeRef& data_type) {
  auto& record = *static_cast<TScriptRecord*>(record_type);
  // The check comes before Fields[FieldCount] is written, so a record stops at kScriptArgLimit
  // fields.
  if (record.FieldCount >= kScriptArgLimit)
    RaiseInterpreterError(
        errc::InternalError, -1,
        "Record '" + record.Identifier + "' has more than " + std::to_string(kScriptArgLimit) + " fields");
  TScriptRecField& field = record.Fields[record.FieldCount];
  field.Identifier = identifier;
  field.Offset = record.RecordSize;
  field.TypeCode = pv::varEmpty;
  field.DataType = data_type;
  record.RecordSize += static_cast<std::int32_t>(sizeof(Variant));
  ++record.FieldCount;
}

// Converts a stored field to a Variant. Single widens to Double, Boolean is true for any nonzero
// 32-bit value, and a null text reads as the empty string.
void ReadRecordField(const TScriptRecField& field, const std::byte* block, Variant& value) {
  const std::int32_t at = field.Offset;
  switch (field.TypeCode) {
    case pv::varEmpty:
    case pv::varVariant:
      CopyValue(value, *ValueAt(block, at));
      return;
    case pv::varSmallint:
      value = Variant::FromSmallint(Load<std::int16_t>(block, at));
      return;
    case pv::varInteger:
      value = Variant::FromInteger(Load<std::int32_t>(block, at));
      return;
    case pv::varSingle:
      value = Variant::FromDouble(Load<float>(block, at));
      return;
    case pv::varDouble:
      value = Variant::FromDouble(Load<double>(block, at));
      return;
    case pv::varCurrency:
      value = Variant::FromCurrency(pv::Currency::FromScaled(Load<std::int64_t>(block, at)));
      return;
    case pv::varDate:
      value = Variant::FromDate(Load<double>(block, at));
      return;
    case pv::varBoolean:
      value = Variant::FromBoolean(Load<std::int32_t>(block, at) != 0);
      return;
    case pv::varOleStr:
    case pv::varString: {
      const std::string* text = TextAt(block, at);
      value = Variant::FromString(text != nullptr ? std::string_view(*text) : std::string_view());
      return;
    }
    default:
      return;  // no storage: the value stays as it was
  }
}

// Converts the Variant to the field's type and stores it. Smallint narrows by a plain cast, so
// 70000 is stored as 4464.
void WriteRecordField(const TScriptRecField& field, std::byte* block, const Variant& value) {
  const std::int32_t at = field.Offset;
  switch (field.TypeCode) {
    case pv::varEmpty:
    case pv::varVariant:
      AssignValue(*ValueAt(block, at), value);
      return;
    case pv::varSmallint:
      Store(block, at, static_cast<std::int16_t>(pv::ToInteger(value)));
      return;
    case pv::varInteger:
      Store(block, at, pv::ToInteger(value));
      return;
    case pv::varSingle:
      Store(block, at, static_cast<float>(pv::ToDouble(value)));
      return;
    case pv::varDouble:
    case pv::varDate:
      Store(block, at, pv::ToDouble(value));
      return;
    case pv::varCurrency:
      // Currency is stored as its scaled 64-bit integer, which the read side turns back with
      // FromScaled.
      Store(block, at, pv::ToCurrency(value).Scaled());
      return;
    case pv::varBoolean:
      Store<std::int32_t>(block, at, pv::ToBoolean(value) ? 1 : 0);
      return;
    case pv::varOleStr:
    case pv::varString: {
      std::string text = pv::ToString(value);
      std::string*& slot = TextAt(block, at);
      // An existing string is reused even for empty text, while a null slot stays null when the
      // text is empty, so empty text needs no allocation.
      if (slot != nullptr) {
        *slot = std::move(text);
      } else if (!text.empty()) {
        slot = new std::string(std::move(text));
      }
      return;
    }
    default:
      return;  // no storage: nothing is written
  }
}

}  // namespace interpreter
