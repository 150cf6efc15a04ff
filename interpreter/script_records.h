#pragma once
// Record instances and the record data type.
//
// A record value holds a TScriptRecHolder: the record's type and its data block, with the fields at
// their offsets. Copies of the value share the holder (counted); the last one to let go frees it,
// clearing the fields first, so nested records and arrays go with it. Assigning one record to
// another copies the fields, never the holder.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "interpreter/data_type.h"
#include "interpreter/script_entries.h"
#include "interpreter/values.h"

namespace interpreter {

class TScriptRecHolder final : public ScriptRecordInstance {
 public:
  // A zeroed data block of the type's size; the type's create routine, if any, fills it in. The
  // fields then take their initial values (see NewRecordInstance).
  explicit TScriptRecHolder(TScriptRecordRef record_type);
  ~TScriptRecHolder() override;

  // Copies the fields of this record into the record `dest` holds, field by field in declaration
  // order (a nested record is copied the same way; a nested array is error 2). When dest holds no
  // record it becomes a new record of this type with these fields' copies; a record of another
  // layout is error 53.
  void CopyFieldsInto(Variant& dest) const override;

  const std::string& RecordTypeName() const { return type_name_; }
  const TScriptRecordRef& RecordType() const { return type_; }
  // Binds the holder to another entry of its type; refused (false) when the layout differs.
  bool RebindRecordType(const TScriptRecordRef& record_type);
  std::byte* Data() { return block_.get(); }
  const std::byte* Data() const { return block_.get(); }
  // The field of that name among those the record was made with, or null.
  const TScriptRecField* FindField(std::string_view identifier) const;

 private:
  void CopyFieldsTo(TScriptRecHolder& target) const;
  void ReleaseFields() noexcept;

  std::string type_name_;
  TScriptRecordRef type_;
  std::unique_ptr<std::byte[]> block_;
  // The block was laid out for this size and these fields; fields a type gains later are not in it.
  std::int32_t size_;
  std::int32_t field_count_;
};

// Makes value a new record value of that type. Each Variant field starts as Null and then takes its
// data type's initial value; string fields start empty.
void NewRecordInstance(const TScriptRecordRef& record_type, Variant& value);

// The holder of a record value (kind checked), or null.
TScriptRecHolder* RecordHolderOfValue(const Variant& value);
// The holder behind a target pointer of a record value; error 109 when it is no record holder.
TScriptRecHolder& RecordHolderOfTarget(void* target);
// The data block of a record holder; error 109 for any other object.
std::byte* RecordDataOfHolder(void* target);

// The same layout: size, field count, and each field's offset and code.
bool SameRecordLayout(const TScriptRecord& a, const TScriptRecord& b);

// Appends a field of a script record declaration: a whole value (code 0) at the end, 16 bytes. The
// field keeps the data type its declaration gave. A 34th field is error 2. Signature of the var
// section's declaring callback; `record_type` is the TScriptRecord being declared.
void AddRecordField(void* record_type, const std::string& unit_name, const std::string& identifier,
                    const std::string& type_name, VarType code, const Variant& value,
                    const ScriptDataTypeRef& data_type);

// Reads and writes one field by its type code, as record members and record assignment do.
void ReadRecordField(const TScriptRecField& field, const std::byte* block, Variant& value);
void WriteRecordField(const TScriptRecField& field, std::byte* block, const Variant& value);

// Bytes a field of that code occupies in a data block; 0 for codes with no storage.
std::int32_t RecordFieldStorage(VarType code);

// A variable of a record type starts with a new instance of it; its code is 0.
class TScriptRecordDataType final : public IScriptDataType {
 public:
  explicit TScriptRecordDataType(TScriptRecordRef record_type) : record_type_(std::move(record_type)) {}
  void InitValue(Variant& value) const override { NewRecordInstance(record_type_, value); }
  VarType TypeCode() const override { return 0; }
  const TScriptRecordRef& RecordType() const { return record_type_; }

 private:
  TScriptRecordRef record_type_;
};

}  // namespace interpreter
