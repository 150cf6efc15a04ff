/*
 * Decodes and encodes the binary component stream. A Reader walks a byte view with a cursor,
 * checks before each read that enough bytes remain, and builds a Component tree by recursing
 * through components, properties, values and collection items. A Writer follows the same recursion
 * and appends to one output string. Both use the same layout: one length byte before short
 * strings, 32-bit little-endian lengths before long data, and a zero byte that ends every property
 * list, child list, list value, set and collection. The Reader passes a depth counter through
 * every recursive call and fails past kMaxDepth.
 */
#include "support/component_stream.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/text/encoding.h"
#include "platform/text/letter_case.h"

namespace support::stream {
namespace {

// Lists, collections and child components nest; a damaged or hostile stream must not be able to
// exhaust the native stack. Real forms nest a few levels.
constexpr int kMaxDepth = 200;

// Searches from the back, so when a name occurs twice the later property is returned; the
// comparison ignores ASCII case only.
const Value* findIn(const std::vector<Property>& properties, std::string_view name) {
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    if (platform::text::SameIgnoringCase(it->name, name, platform::text::Letters::kAscii)) return &it->value;
  return nullptr;
}

// Reads the 10-byte x87 extended format, little-endian: bytes 0–7 hold the 64-bit mantissa with
// its explicit integer bit, and bytes 8–9 hold the sign bit and the 15-bit exponent biased by
// 16383. For 1.0 the mantissa is 0x8000000000000000 and the exponent 16383, so ldexp(2^63, 16383 -
// 16383 - 63) gives 1.
double fromExtended(const unsigned char* p) {
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | p[i];
  const unsigned signExponent = p[8] | (p[9] << 8);
  const bool negative = (signExponent & 0x8000) != 0;
  const int exponent = static_cast<int>(signExponent & 0x7FFF);
  double value;
  // An all-ones exponent means infinity when the mantissa without its top integer bit is zero, and
  // NaN otherwise; the shift left by one drops that bit.
  if (exponent == 0x7FFF)
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
  else
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -value : value;
}

// Inverse of fromExtended; writes exactly ten bytes to p. NaN gets a quiet-NaN mantissa, infinity
// only the integer bit, and zero keeps all bits clear apart from the sign.
void toExtended(double value, unsigned char* p) {
  std::uint64_t mantissa = 0;
  unsigned signExponent = std::signbit(value) ? 0x8000 : 0;
  if (std::isnan(value)) {
    mantissa = 0xC000000000000000ull;
    signExponent |= 0x7FFF;
  } else if (std::isinf(value)) {
    mantissa = 0x8000000000000000ull;
    signExponent |= 0x7FFF;
  } else if (value != 0) {
    int exponent = 0;
    // frexp splits the value as fraction times 2^exponent; scaling the fraction by 2^64 puts its
    // leading bit at bit 63, so the stored exponent is exponent - 1. For 1.0: fraction 0.5,
    // exponent 1, mantissa 2^63, stored exponent 16383.
    const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    signExponent |= static_cast<unsigned>(exponent - 1 + 16383);
  }
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  p[8] = static_cast<unsigned char>(signExponent);
  p[9] = static_cast<unsigned char>(signExponent >> 8);
}

// Holds a view of the input rather than a copy, so the bytes must outlive it; pos_ only moves
// forward, except where an error message is made to point back at the offending byte.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Only the first four bytes are compared with the signature; readComponent then parses one
  // component and leaves pos_ just past its closing zero byte.
  Component readRoot() {
    if (bytes_.substr(0, kSignature.size()) != kSignature)
      throw StreamError("Invalid stream format: the signature TPF0 is missing");
    pos_ = kSignature.size();
    return readComponent(0);
  }
  std::size_t position() const { return pos_; }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw StreamError("Invalid stream format: " + what + " at byte " + std::to_string(pos_));
  }
  // Written as a subtraction because pos_ never exceeds the size, so it cannot wrap the way pos_ +
  // n could for a huge length taken from the stream.
  void need(std::size_t n) const {
    if (bytes_.size() - pos_ < n) fail("unexpected end of stream");
  }
  void enter(int depth) const {
    if (depth > kMaxDepth) fail("nesting too deep");
  }
  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::uint8_t peek() const {
    need(1);
    return static_cast<std::uint8_t>(bytes_[pos_]);
  }
  // Assembles size bytes little-endian, starting from the high byte: 0x34 0x12 with size 2 gives
  // 0x1234. Callers sign-extend by casting to the signed type of that width.
  std::uint64_t little(int size) {
    need(static_cast<std::size_t>(size));
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
      v = (v << 8) | static_cast<std::uint8_t>(bytes_[pos_ + static_cast<std::size_t>(i)]);
    pos_ += static_cast<std::size_t>(size);
    return v;
  }
  std::string raw(std::size_t n) {
    need(n);
    std::string s(bytes_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  // A one-byte length followed by that many bytes, so at most 255; a zero length yields an empty
  // string, which property lists and sets treat as their end marker.
  std::string shortString() { return raw(byte()); }
  std::size_t length32() { return static_cast<std::size_t>(little(4)); }

  // A first byte whose high nibble is all ones marks a flags prefix. Without it that byte is the
  // class name's length, which is why it is only peeked. Flag bit 0x02 announces a child position,
  // which must be an integer kind.
  Component readComponent(int depth) {
    enter(depth);
    Component c;
    if ((peek() & 0xF0) == 0xF0) {
      c.flags = byte() & 0x0F;
      if (c.flags & 0x02) {
        const Value position = readValue(depth + 1);
        if (!position.isInteger()) fail("child position is not an integer");
        c.childPosition = position.integer;
      }
    }
    c.className = shortString();
    if (c.className.empty()) fail("empty class name");
    c.name = shortString();
    c.properties = readProperties(depth);
    while (peek() != 0) c.children.push_back(readComponent(depth + 1));
    // The loop stopped on a zero byte that peek proved present; skipping it closes this component.
    ++pos_;
    return c;
  }

  std::vector<Property> readProperties(int depth) {
    std::vector<Property> properties;
    for (std::string name = shortString(); !name.empty(); name = shortString())
      properties.push_back({std::move(name), readValue(depth + 1)});
    return properties;
  }

  // Reads one tagged value. The tag byte is cast straight to ValueKind, and tags with no case
  // reach the default branch. Lists and collections recurse with depth + 1 and stop at a zero
  // byte.
  Value readValue(int depth) {
    enter(depth);
    const std::size_t at = pos_;
    const std::uint8_t tag = byte();
    Value v;
    v.kind = static_cast<ValueKind>(tag);
    switch (v.kind) {
      case ValueKind::List:
        while (peek() != 0) v.list.push_back(readValue(depth + 1));
        ++pos_;
        break;
      case ValueKind::Int8:
        v.integer = static_cast<std::int8_t>(little(1));
        break;
      case ValueKind::Int16:
        v.integer = static_cast<std::int16_t>(little(2));
        break;
      case ValueKind::Int32:
        v.integer = static_cast<std::int32_t>(little(4));
        break;
      case ValueKind::Int64:
      // Currency is kept as its raw scaled 64-bit integer; nothing divides it by 10,000 here.
      case ValueKind::Currency:
        v.integer = static_cast<std::int64_t>(little(8));
        break;
      case ValueKind::Extended: {
        need(10);
        v.number = fromExtended(reinterpret_cast<const unsigned char*>(bytes_.data() + pos_));
        pos_ += 10;
        break;
      }
      case ValueKind::Single: {
        const auto bits = static_cast<std::uint32_t>(little(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v.number = f;
        break;
      }
      // The eight bytes are taken as the bits of an IEEE double as they stand, with no numeric
      // conversion.
      case ValueKind::Date: {
        const std::uint64_t bits = little(8);
        std::memcpy(&v.number, &bits, sizeof v.number);
        break;
      }
      case ValueKind::String:
      case ValueKind::Ident:
        v.text = shortString();
        break;
      case ValueKind::LString:
      case ValueKind::Binary:
        v.text = raw(length32());
        break;
      case ValueKind::Utf8String:
        v.text = fromUtf8(raw(length32()));
        break;
      case ValueKind::WString: {
        const std::size_t units = length32();
        // Compares against half of the remaining bytes instead of multiplying units by two, so a
        // huge count cannot overflow before raw checks it.
        if (units > (bytes_.size() - pos_) / 2) fail("unexpected end of stream");
        v.text = fromUtf16(raw(units * 2));
        break;
      }
      case ValueKind::Set:
        for (std::string element = shortString(); !element.empty(); element = shortString())
          v.elements.push_back(std::move(element));
        break;
      case ValueKind::Collection:
        while (peek() != 0) v.items.push_back(readItem(depth + 1));
        ++pos_;
        break;
      case ValueKind::Null:
      case ValueKind::False:
      case ValueKind::True:
      case ValueKind::Nil:
        break;
      default:
        // Rewinds so the error reports the offset of the bad tag rather than the byte after it.
        pos_ = at;
        fail("unknown value tag " + std::to_string(tag));
    }
    return v;
  }

  // An item may begin with an Int8, Int16 or Int32 order value. Any other first byte is taken as
  // the item itself, which must be a List tag followed by the item's properties.
  CollectionItem readItem(int depth) {
    enter(depth);
    CollectionItem item;
    const std::uint8_t tag = peek();
    if (tag == static_cast<std::uint8_t>(ValueKind::Int8) ||
        tag == static_cast<std::uint8_t>(ValueKind::Int16) ||
        tag == static_cast<std::uint8_t>(ValueKind::Int32))
      item.order = readValue(depth + 1).integer;
    if (byte() != static_cast<std::uint8_t>(ValueKind::List)) {
      // Steps back so the reported offset is that of the byte that was not a List tag.
      --pos_;
      fail("collection item does not start with a list");
    }
    item.properties = readProperties(depth);
    return item;
  }

  // Decodes UTF-16LE one unit at a time through Windows1252Of. A high surrogate with at least two
  // bytes after it consumes its partner and is mapped as code point 0x10000. A trailing odd byte
  // is ignored.
  static std::string fromUtf16(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      char32_t unit = static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8);
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
        // A surrogate pair is a character beyond Windows-1252 in any case.
        i += 2;
        unit = 0x10000;
      }
      out += platform::text::Windows1252Of(unit);
    }
    return out;
  }

  // Sizes each character by its lead byte: below 0x80 one byte, from 0xC0 two, from 0xE0 three,
  // from 0xF0 four. A stray continuation byte, a sequence cut off at the end, or a bad
  // continuation byte yields '?' and advances one byte, so the next bytes are tried again as lead
  // bytes.
  static std::string fromUtf8(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
      const auto lead = static_cast<std::uint8_t>(bytes[i]);
      int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
      if (extra < 0 || i + static_cast<std::size_t>(extra) >= bytes.size()) {
        out += '?';
        ++i;
        continue;
      }
      // The lead byte keeps 6 - extra payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07
      // for four. For C3 A9 the result is (0x03 << 6) | 0x29 = 0xE9.
      char32_t cp = extra == 0 ? lead : (lead & (0x3F >> extra));
      bool valid = true;
      for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<std::uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) valid = false;
        cp = (cp << 6) | (next & 0x3F);
      }
      out += valid ? platform::text::Windows1252Of(cp) : '?';
      i += valid ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Builds the stream body in out_, and take moves it out, so one Writer serves one component. The
// signature is not written here.
class Writer {
 public:
  std::string take() { return std::move(out_); }

  void component(const Component& c) {
    // The prefix byte is written only when there are flags or a position. A set childPosition
    // forces bit 0x02 even if flags lacks it, and bit 0x02 without a position writes 0.
    if (c.flags != 0 || c.childPosition) {
      const std::uint8_t flags = (c.flags | (c.childPosition ? 0x02 : 0)) & 0x0F;
      out_ += static_cast<char>(0xF0 | flags);
      if (flags & 0x02) value(Value::ofInteger(c.childPosition.value_or(0)));
    }
    shortString(c.className);
    shortString(c.name);
    properties(c.properties);
    for (const Component& child : c.children) component(child);
    // This zero ends the child list; properties has already written its own zero.
    out_ += '\0';
  }

 private:
  void tag(ValueKind kind) { out_ += static_cast<char>(kind); }
  void little(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // Throws rather than truncating, because one length byte cannot express more than 255.
  void shortString(std::string_view text) {
    if (text.size() > 255)
      throw StreamError("A name or short string longer than 255 bytes cannot be written");
    out_ += static_cast<char>(text.size());
    out_ += text;
  }
  void properties(const std::vector<Property>& list) {
    for (const Property& p : list) {
      if (p.name.empty()) throw StreamError("A property without a name cannot be written");
      shortString(p.name);
      value(p.value);
    }
    out_ += '\0';
  }

  // Writes the tag byte from kind, then the payload in the layout readValue expects. For integers
  // only the low bytes of the kind's width are written, so 300 stored as Int8 writes 0x2C.
  void value(const Value& v) {
    tag(v.kind);
    switch (v.kind) {
      case ValueKind::List:
        for (const Value& element : v.list) value(element);
        out_ += '\0';
        break;
      case ValueKind::Int8:
        little(static_cast<std::uint64_t>(v.integer), 1);
        break;
      case ValueKind::Int16:
        little(static_cast<std::uint64_t>(v.integer), 2);
        break;
      case ValueKind::Int32:
        little(static_cast<std::uint64_t>(v.integer), 4);
        break;
      case ValueKind::Int64:
      case ValueKind::Currency:
        little(static_cast<std::uint64_t>(v.integer), 8);
        break;
      case ValueKind::Extended: {
        unsigned char bytes[10];
        toExtended(v.number, bytes);
        out_.append(reinterpret_cast<const char*>(bytes), 10);
        break;
      }
      case ValueKind::Single: {
        // Narrowing to float drops precision beyond single, but a value that was read as Single
        // comes back with the same bits.
        const auto f = static_cast<float>(v.number);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        little(bits, 4);
        break;
      }
      case ValueKind::Date: {
        std::uint64_t bits;
        std::memcpy(&bits, &v.number, sizeof bits);
        little(bits, 8);
        break;
      }
      case ValueKind::String:
      case ValueKind::Ident:
        shortString(v.text);
        break;
      case ValueKind::LString:
      case ValueKind::Binary:
        little(v.text.size(), 4);
        out_ += v.text;
        break;
      case ValueKind::Utf8String: {
        // text is held as Windows-1252, so it is converted to UTF-8 first, and the length counts
        // UTF-8 bytes.
        const std::string utf8 = platform::text::ToUtf8(v.text);
        little(utf8.size(), 4);
        out_ += utf8;
        break;
      }
      case ValueKind::WString:
        // One 16-bit unit is written per character, so the character count equals the number of
        // units that follow.
        little(v.text.size(), 4);
        for (char c : v.text) little(platform::text::CodePointOf(c), 2);
        break;
      case ValueKind::Set:
        for (const std::string& element : v.elements) {
          if (element.empty()) throw StreamError("An empty set element cannot be written");
          shortString(element);
        }
        out_ += '\0';
        break;
      case ValueKind::Collection:
        for (const CollectionItem& item : v.items) {
          // The order goes through ofInteger, so the narrowest integer kind is chosen; an item
          // without an order starts directly with the List tag.
          if (item.order) value(Value::ofInteger(*item.order));
          tag(ValueKind::List);
          properties(item.properties);
        }
        out_ += '\0';
        break;
      case ValueKind::Null:
      case ValueKind::False:
      case ValueKind::True:
      case ValueKind::Nil:
        break;
      default:
        throw StreamError("Unknown value kind " + std::to_string(static_cast<int>(v.kind)));
    }
  }

  std::string out_;
};

}  // namespace

// Picks the narrowest kind whose range holds the value: 100 becomes Int8, 200 Int16 (it exceeds
// 127), 70000 Int32, and 2^40 Int64.
Value Value::ofInteger(std::int64_t value) {
  Value v;
  v.integer = value;
  if (value >= INT8_MIN && value <= INT8_MAX)
    v.kind = ValueKind::Int8;
  else if (value >= INT16_MIN && value <= INT16_MAX)
    v.kind = ValueKind::Int16;
  else if (value >= INT32_MIN && value <= INT32_MAX)
    v.kind = ValueKind::Int32;
  else
    v.kind = ValueKind::Int64;
  return v;
}

Value Value::ofString(std::string text) {
  Value v;
  // The 255-byte limit is the reach of a short string's one-byte length; 256 bytes becomes
  // LString.
  v.kind = text.size() <= 255 ? ValueKind::String : ValueKind::LString;
  v.text = std::move(text);
  return v;
}

Value Value::ofIdent(std::string name) {
  Value v;
  v.kind = ValueKind::Ident;
  v.text = std::move(name);
  return v;
}

Value Value::ofBoolean(bool value) {
  Value v;
  v.kind = value ? ValueKind::True : ValueKind::False;
  return v;
}

Value Value::ofSet(std::vector<std::string> elements) {
  Value v;
  v.kind = ValueKind::Set;
  v.elements = std::move(elements);
  return v;
}

Value Value::ofCollection(std::vector<CollectionItem> items) {
  Value v;
  v.kind = ValueKind::Collection;
  v.items = std::move(items);
  return v;
}

// Currency is not counted, although its payload also sits in integer.
bool Value::isInteger() const {
  return kind == ValueKind::Int8 || kind == ValueKind::Int16 || kind == ValueKind::Int32 ||
         kind == ValueKind::Int64;
}

bool Value::isString() const {
  return kind == ValueKind::String || kind == ValueKind::LString || kind == ValueKind::WString ||
         kind == ValueKind::Utf8String;
}

const Value* CollectionItem::find(std::string_view name) const {
  return findIn(properties, name);
}
const Value* Component::find(std::string_view name) const {
  return findIn(properties, name);
}

// Parses the whole component before returning; when a StreamError is thrown, consumed is left
// untouched.
Component readComponentStream(std::string_view bytes, std::size_t* consumed) {
  Reader reader(bytes);
  Component root = reader.readRoot();
  if (consumed != nullptr) *consumed = reader.position();
  return root;
}

// Places the signature before the body the Writer built; a StreamError from the Writer propagates,
// and no partial stream is returned.
std::string writeComponentStream(const Component& root) {
  Writer writer;
  std::string out(kSignature);
  writer.component(root);
  return out + writer.take();
}

}  // namespace support::stream
