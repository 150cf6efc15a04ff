#pragma once
// Fields of an in-memory client dataset: definitions and the typed access to the current row.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace platform::dataset {

class ClientDataSet;

enum class FieldKind {
  Smallint,  // 16-bit integer
  Integer,   // 32-bit integer
  LargeInt,  // 64-bit integer
  Currency,  // money: fixed point with four decimals
  Fixed,     // fixed point with `scale` decimals (the database's NUMERIC/DECIMAL)
  Float,     // double
  String,    // text of at most `size` characters (0: no limit)
  Memo,      // text of any length
  Date,
  Time,
  DateTime,
  Blob,  // bytes
};

// The platform's name of a kind, as error messages show it ("Integer", "String", "Memo", ...).
const char* kindName(FieldKind kind);
// Whether values of the kind are numbers: the integers, Currency, Fixed and Float.
bool isNumeric(FieldKind kind);

struct FieldDef {
  std::string name;
  FieldKind kind = FieldKind::String;
  int size = 0;   // String: characters
  int scale = 0;  // Fixed: decimals
};

// Whether a field of that definition takes the text as its value, as Field::setString does, without
// an error: a number of its kind within its range, a date, any text (the empty one is null).
bool takesText(const FieldDef& def, std::string_view input);

// A stored value: nothing (null); an integer (integers, and Currency and Fixed as unscaled
// value); a double (Float, and dates as days since 30/12/1899 with the time as fraction); text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// One field of a dataset. Reads see the current row (or the pending edit); with no current row
// every field is null. Writes need the dataset in edit or insert mode.
class Field {
 public:
  Field(ClientDataSet& owner, int index) : owner_(&owner), index_(index) {}
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const FieldDef& def() const;
  const std::string& name() const { return def().name; }
  FieldKind kind() const { return def().kind; }
  int size() const { return def().size; }
  int index() const { return index_; }
  ClientDataSet& dataSet() { return *owner_; }
  const ClientDataSet& dataSet() const { return *owner_; }

  bool isNull() const;
  // The value as the platform shows it: integers plainly, numbers with a decimal comma, null as
  // the empty text.
  std::string asString() const;
  // A value of this field as asString shows it.
  std::string textOf(const Value& value) const;
  // Null reads as 0. Text fields convert their text and raise ConversionError when they cannot.
  std::int64_t asInteger() const;
  double asFloat() const;
  // Money scaled by 10,000.
  std::int64_t asCurrency() const;

  // An empty text gives null; a String field keeps at most `size` characters.
  void setString(std::string_view text);
  void setInteger(std::int64_t value);
  void setFloat(double value);
  void setCurrency(std::int64_t scaledBy10000);
  void clear();

 private:
  const Value& value() const;
  void store(Value value);
  [[noreturn]] void cannotAccessAs(const char* type) const;

  ClientDataSet* owner_;
  int index_;
};

}  // namespace platform::dataset
