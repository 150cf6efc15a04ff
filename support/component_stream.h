#pragma once
// The platform's binary component stream: what its form designer stores for a form and what a
// grid saves its column list as. A component has a class name, a name, typed property values
// (nested objects written flat as "Title.Font.Color"), collections of items and child components.
//
// The reader is tolerant: properties may come in any order and each value is read by its tag, so
// a property the caller does not know is simply left unused. It reads the whole stream before it
// returns anything, so a damaged stream gives an error and never half a component.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace support::stream {

// The value tags of the stream.
enum class ValueKind : std::uint8_t {
  Null = 0,  // also ends lists and collections
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,  // 10-byte x87 float
  String = 6,    // up to 255 bytes
  Ident = 7,     // enum value, colour or charset name
  False = 8,
  True = 9,
  Binary = 10,
  Set = 11,
  LString = 12,  // string longer than 255 bytes
  Nil = 13,
  Collection = 14,
  Single = 15,
  Currency = 16,  // int64 scaled by 10,000
  Date = 17,      // double, days since 30/12/1899
  WString = 18,   // UTF-16LE
  Int64 = 19,
  Utf8String = 20,
};

struct Property;
struct CollectionItem;

struct Value {
  ValueKind kind = ValueKind::Null;
  std::int64_t integer = 0;           // Int8, Int16, Int32, Int64; Currency scaled by 10,000
  double number = 0;                  // Extended, Single, Date
  std::string text;                   // every string kind (as Windows-1252), Ident, Binary bytes
  std::vector<std::string> elements;  // Set
  std::vector<Value> list;            // List
  std::vector<CollectionItem> items;  // Collection

  // Values as the platform writes them: an integer in the smallest of int8, int16, int32 (int64
  // beyond), a string as a short string up to 255 bytes and a long string beyond.
  static Value ofInteger(std::int64_t value);
  static Value ofString(std::string text);
  static Value ofIdent(std::string name);
  static Value ofBoolean(bool value);
  static Value ofSet(std::vector<std::string> elements);
  static Value ofCollection(std::vector<CollectionItem> items);

  bool isInteger() const;
  bool isString() const;  // any of the four string kinds
  bool isBoolean() const { return kind == ValueKind::False || kind == ValueKind::True; }
};

struct Property {
  std::string name;
  Value value;
};

// One item of a collection: its properties and, when the stream gave one, its order number.
struct CollectionItem {
  std::optional<std::int64_t> order;
  std::vector<Property> properties;

  // The last property of that name (names compare ignoring ASCII case); null when absent.
  const Value* find(std::string_view name) const;
};

struct Component {
  // The low bits of the prefix byte: 1 inherited, 2 child position given, 4 inline. A component
  // written with no flags has no prefix byte.
  std::uint8_t flags = 0;
  std::optional<std::int64_t> childPosition;  // written when flags has bit 2
  std::string className;
  std::string name;
  std::vector<Property> properties;
  std::vector<Component> children;

  const Value* find(std::string_view name) const;
};

// A stream that is not one, or is cut short or damaged. The message says what and at which byte.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 4-byte signature that starts every stream.
inline constexpr std::string_view kSignature = "TPF0";

// Reads the signature and one component with everything it holds. `consumed`, when given, receives
// the offset just past the component; bytes after it are not looked at.
Component readComponentStream(std::string_view bytes, std::size_t* consumed = nullptr);

// Writes the signature and the component. Each value is written with its own kind, so a value
// that was read is written back as it came.
std::string writeComponentStream(const Component& root);

}  // namespace support::stream
