/*
 * Reads the text form of a form file into a component tree and wraps component streams in the
 * binary resource header. readFormFile recognises the text form by its opening word and converts
 * it with readComponentText and writeFormResource, so both forms go through the same header check
 * and readComponentStream. TextReader keeps one position and a line count over the text. Most
 * token readers skip blanks first through peek. Every error throws StreamError naming the current
 * line, and kMaxDepth bounds how deeply objects and values nest.
 */
#include "support/form_file.h"

#include <cstdint>
#include <string>

#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"

namespace support::stream {
namespace {

// As deep as the component stream reader allows.
constexpr int kMaxDepth = 200;

// These make up the resource header that writeFormResource emits; readFormFile checks only the
// mark and the type.
constexpr std::uint8_t kResourceMark = 0xFF;
constexpr std::uint16_t kResourceType = 10;
constexpr std::uint16_t kResourceFlags = 0x1030;

// An underscore counts as a letter, and no byte above 0x7F does.
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Only '\n' advances the line count in skipBlanks, so CR LF and bare LF line ends each count once.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Unicode code points of the Windows-1252 bytes 0x80..0x9F (0 where the byte is unassigned).
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A character code written as #n: its Windows-1252 byte, "?" when it has none.
char byteOfCode(std::int64_t code) {
  // Codes 0 to 255 are the byte itself, so #186 gives byte 186. Zeros in the table can therefore
  // never match, because code 0 returns here first.
  if (code >= 0 && code <= 0xFF) return static_cast<char>(code);
  // A higher code found at table index i becomes byte 0x80 + i.
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// Compares ignoring ASCII case and sets *flags to 0, 1 or 4 for the three opening words. On any
// other word it returns false and leaves *flags untouched.
bool isObjectWord(std::string_view word, std::uint8_t* flags) {
  if (platform::text::SameIgnoringCase(word, "object", platform::text::Letters::kAscii)) {
    *flags = 0;
  } else if (platform::text::SameIgnoringCase(word, "inherited", platform::text::Letters::kAscii)) {
    *flags = 1;
  } else if (platform::text::SameIgnoringCase(word, "inline", platform::text::Letters::kAscii)) {
    *flags = 4;
  } else {
    return false;
  }
  return true;
}

class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  // Trailing text after the root's end is rejected, not ignored.
  Component readRoot() {
    Component root = readObject(0);
    skipBlanks();
    if (pos_ < text_.size()) fail("end of text expected");
    return root;
  }

 private:
  // The message gives only the line, counted from the newlines skipBlanks has passed.
  [[noreturn]] void fail(const std::string& what) const {
    throw StreamError("Line " + std::to_string(line_) + ": " + what);
  }
  // Objects and values both pass their depth here, so nested lists count toward kMaxDepth as well
  // as nested objects; the root is depth 0.
  void enter(int depth) const {
    if (depth > kMaxDepth) fail("nesting too deep");
  }

  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }
  // Returns '\0' at the end of the text; no token test accepts it, so each caller fails with its
  // own message.
  char peek() {
    skipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("'") + c + "' expected");
    ++pos_;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  // A name; dots join the parts of a qualified one ("Font.Style").
  std::string readName() {
    // After the first letter, digits and dots are allowed, so "Title.Font.Name" comes back as one
    // name.
    if (!isLetter(peek())) fail("identifier expected");
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (isLetter(text_[pos_]) || isDigit(text_[pos_]) || text_[pos_] == '.'))
      ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // Does not skip blanks itself, so callers must stand on the number. It scans a sign, an optional
  // "$" and hex digits, then leaves the whole run to ParseInt64.
  std::int64_t readInteger() {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '$') ++pos_;
    while (pos_ < text_.size() && isHexDigit(text_[pos_])) ++pos_;
    std::int64_t value = 0;
    if (platform::text::ParseInt64(text_.substr(start, pos_ - start), {platform::text::Spaces::kNone, true},
                                   &value) != platform::text::ParseResult::kOk)
      fail("integer expected");
    return value;
  }

  // For example, "inherited Button1: TButton [3]" gives name Button1, class TButton, child
  // position 3 and flags 1 | 2 = 3. A bare "object TButton" sets only the class.
  Component readObject(int depth) {
    enter(depth);
    Component c;
    if (!isObjectWord(readName(), &c.flags)) fail("'object' expected");
    std::string first = readName();
    if (take(':')) {
      c.name = std::move(first);
      c.className = readName();
    } else {
      c.className = std::move(first);
    }
    if (take('[')) {
      skipBlanks();
      c.childPosition = readInteger();
      c.flags |= 2;
      expect(']');
    }
    for (;;) {
      const std::string word = readName();
      std::uint8_t flags = 0;
      if (platform::text::SameIgnoringCase(word, "end", platform::text::Letters::kAscii)) return c;
      if (isObjectWord(word, &flags)) {
        // Rewinds over the word so the nested readObject reads its own opening word. This works
        // because readName consumed exactly word.size() characters after the blanks.
        pos_ -= word.size();
        c.children.push_back(readObject(depth + 1));
        continue;
      }
      expect('=');
      c.properties.push_back({word, readValue(depth + 1)});
    }
  }

  Value readValue(int depth) {
    enter(depth);
    const char c = peek();
    if (isDigit(c) || c == '-' || c == '+' || c == '$') return readNumber();
    if (c == '\'' || c == '#') return Value::ofString(readString());
    if (isLetter(c)) {
      const std::string word = readName();
      if (platform::text::SameIgnoringCase(word, "True", platform::text::Letters::kAscii))
        return Value::ofBoolean(true);
      if (platform::text::SameIgnoringCase(word, "False", platform::text::Letters::kAscii))
        return Value::ofBoolean(false);
      if (platform::text::SameIgnoringCase(word, "nil", platform::text::Letters::kAscii)) {
        Value v;
        v.kind = ValueKind::Nil;
        return v;
      }
      return Value::ofIdent(word);
    }
    // Consumes the bracket, so each reader starts just inside it.
    ++pos_;
    switch (c) {
      case '[':
        return readSet();
      case '(':
        return readList(depth);
      case '{':
        return readBinary();
      case '<':
        return readCollection(depth);
      default:
        --pos_;
        fail("property value expected");
    }
  }

  // Scans only to learn whether the number has a fraction or exponent. Without one, as in "-12",
  // it rescans from the start as an integer; "1.5" and "2E3" go on as real numbers.
  Value readNumber() {
    const std::size_t start = pos_;
    if (text_[pos_] == '$') return Value::ofInteger(readInteger());
    if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
    bool fraction = false;
    while (pos_ < text_.size()) {
      const char d = text_[pos_];
      if (isDigit(d)) {
        ++pos_;
      } else if (d == '.' || d == 'E' || d == 'e') {
        fraction = true;
        ++pos_;
        if (d != '.' && pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
      } else {
        break;
      }
    }
    std::string number(text_.substr(start, pos_ - start));
    if (!fraction) {
      pos_ = start;
      return Value::ofInteger(readInteger());
    }
    // The text form writes numbers with a decimal point whatever the locale.
    for (char& d : number)
      if (d == '.') d = ',';
    Value v;
    // A suffix letter is consumed only when it is recognised. "c" goes through ParseScaled into
    // the integer field; "s" and "d" are parsed as doubles like the plain extended and differ only
    // in kind.
    const char suffix = pos_ < text_.size() ? text_[pos_] : '\0';
    if (suffix == 'c' || suffix == 'C') {
      ++pos_;
      v.kind = ValueKind::Currency;
      if (platform::text::ParseScaled(number, 4, platform::text::Ties::kToEven, &v.integer) !=
          platform::text::ParseResult::kOk)
        fail("number expected");
      return v;
    }
    if (platform::text::ParseDouble(number, &v.number) != platform::text::ParseResult::kOk)
      fail("number expected");
    v.kind = ValueKind::Extended;
    if (suffix == 's' || suffix == 'S') {
      ++pos_;
      v.kind = ValueKind::Single;
    } else if (suffix == 'd' || suffix == 'D') {
      ++pos_;
      v.kind = ValueKind::Date;
    }
    return v;
  }

  // Quoted parts and #n codes side by side, and "+" joining such runs across lines.
  std::string readString() {
    // Adjacent quoted parts and #n codes join into one string. '' inside quotes adds a single
    // quote. A "+" after a run continues the string past blanks and line breaks.
    std::string out;
    for (;;) {
      skipBlanks();
      bool any = false;
      while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
        any = true;
        if (text_[pos_] == '#') {
          ++pos_;
          out.push_back(byteOfCode(readInteger()));
          continue;
        }
        ++pos_;
        for (;;) {
          // A quoted part cannot span a line end.
          if (pos_ >= text_.size() || text_[pos_] == '\n') fail("unterminated string");
          if (text_[pos_] == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              out.push_back('\'');
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out.push_back(text_[pos_++]);
        }
      }
      // Reached when nothing string-like follows, including after a trailing "+".
      if (!any) fail("string expected");
      if (!take('+')) return out;
    }
  }

  Value readSet() {
    std::vector<std::string> elements;
    // "[]" gives an empty set; elements are read as names, so dots are accepted in them.
    if (!take(']')) {
      do {
        elements.push_back(readName());
      } while (take(','));
      expect(']');
    }
    return Value::ofSet(std::move(elements));
  }

  Value readList(int depth) {
    Value v;
    v.kind = ValueKind::List;
    while (!take(')')) {
      // Reports the missing ')' instead of letting readValue fail on the end of the text.
      if (pos_ >= text_.size()) fail("')' expected");
      v.list.push_back(readValue(depth + 1));
    }
    return v;
  }

  // peek skips blanks, so the hex digits may be split across lines. "{0A FF}" gives bytes 0x0A and
  // 0xFF; an odd count of digits fails.
  Value readBinary() {
    Value v;
    v.kind = ValueKind::Binary;
    std::string digits;
    for (;;) {
      const char c = peek();
      if (c == '}') {
        ++pos_;
        break;
      }
      if (!isHexDigit(c)) fail("'}' expected");
      digits.push_back(c);
      ++pos_;
    }
    if (digits.size() % 2 != 0) fail("even number of hexadecimal digits expected");
    for (std::size_t i = 0; i < digits.size(); i += 2)
      v.text.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return v;
  }

  // Items hold only name = value pairs up to "end", never child objects.
  Value readCollection(int depth) {
    std::vector<CollectionItem> items;
    while (!take('>')) {
      CollectionItem item;
      if (!platform::text::SameIgnoringCase(readName(), "item", platform::text::Letters::kAscii))
        fail("'item' expected");
      for (;;) {
        const std::string word = readName();
        if (platform::text::SameIgnoringCase(word, "end", platform::text::Letters::kAscii)) break;
        expect('=');
        item.properties.push_back({word, readValue(depth + 1)});
      }
      items.push_back(std::move(item));
    }
    return Value::ofCollection(std::move(items));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Least significant byte first: kResourceType with size 2 gives 0x0A, 0x00.
void putLittle(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The text form begins, after blanks, with the word that opens its root.
bool isTextForm(std::string_view bytes) {
  // A binary resource starts with 0xFF, which is not a letter, so the word is empty and the test
  // fails.
  std::size_t i = 0;
  while (i < bytes.size() && isBlank(bytes[i])) ++i;
  std::size_t end = i;
  while (end < bytes.size() && isLetter(bytes[end])) ++end;
  std::uint8_t flags = 0;
  return isObjectWord(bytes.substr(i, end - i), &flags);
}

}  // namespace

Component readComponentText(std::string_view text) {
  return TextReader(text).readRoot();
}

// For a root of class TForm1, the name written is "TFORM1" followed by a zero byte. The last four
// header bytes hold the stream's length.
std::string writeFormResource(const Component& root) {
  const std::string stream = writeComponentStream(root);
  std::string out;
  out.push_back(static_cast<char>(kResourceMark));
  putLittle(out, kResourceType, 2);
  out += platform::text::UpperCase(root.className, platform::text::Letters::kWindows1252);
  out.push_back('\0');
  putLittle(out, kResourceFlags, 2);
  putLittle(out, stream.size(), 4);
  return out + stream;
}

Component readFormFile(std::string_view bytes) {
  std::string converted;
  if (isTextForm(bytes)) {
    converted = writeFormResource(readComponentText(bytes));
    // converted keeps the bytes alive for the rest of the call.
    bytes = converted;
  }
  // The resource header: mark, type, name, flags, size.
  if (bytes.size() < 3 || static_cast<std::uint8_t>(bytes[0]) != kResourceMark ||
      (static_cast<std::uint8_t>(bytes[1]) | (static_cast<std::uint8_t>(bytes[2]) << 8)) != kResourceType)
    throw InvalidStreamFormat();
  const std::size_t name_end = bytes.find('\0', 3);
  if (name_end == std::string_view::npos || bytes.size() - name_end - 1 < 6) throw InvalidStreamFormat();
  // The six bytes of flags and size are skipped unread, and the stream is taken as everything
  // after them.
  return readComponentStream(bytes.substr(name_end + 1 + 6));
}

}  // namespace support::stream
