/*
 * Writes and reads XML data packets. writeDataPacket emits a METADATA section with one FIELD per
 * field definition, an empty PARAMS, then a ROWDATA section with one ROW per row, each non-null
 * value an escaped attribute named after its field. readDataPacket parses with pugixml, decodes
 * entity references itself through unescape, and turns each FIELD back into a definition and each
 * attribute into a value. It then applies the CHANGE_LOG of PARAMS: superseded, deleted and
 * original rows are dropped, and modified rows fill missing fields from the rows they modify.
 */
#include "platform/dataset/data_packet.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dataset/errors.h"
#include "platform/text/blanks.h"
#include "platform/text/encoding.h"
#include "platform/text/letter_case.h"
#include "platform/text/numbers.h"

namespace platform::dataset {
namespace {

// Row states of a change log.
constexpr int kOriginal = 0x1;
constexpr int kDeleted = 0x2;
// Both the RowState attribute of a ROW and the kind in each CHANGE_LOG triple are tested against
// these bits.
constexpr int kModified = 0x8;

// Appends text to out with the five XML special characters and CR, LF and tab as references, so
// the result can sit inside a double-quoted attribute; every other byte, non-ASCII ones included,
// is copied as it is.
void escapeInto(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      // A conforming reader turns a line break or a tab written raw inside an attribute into a
      // blank; as references they come back as they were.
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
}

// A NUL byte would be written back raw, and no parser reads a packet that holds one: a reference
// to it is refused, naming the field it stands in (none: the field's own name).
[[noreturn]] void refuseNul(std::string_view reference, const std::string* field) {
  throw FileError((field ? "Field '" + *field + "' holds '" : "A field name holds '") +
                  std::string(reference) + "', a NUL character, which a data packet cannot carry");
}

// The parser leaves entity references alone so that numeric ones become Windows-1252 bytes here
// rather than UTF-8.
std::string unescape(const char* raw, const std::string* field) {
  std::string out;
  for (const char* p = raw; *p;) {
    if (*p != '&') {
      out += *p++;
      continue;
    }
    // An '&' with no ';' anywhere after it is kept as a literal character.
    const char* end = std::strchr(p, ';');
    if (end == nullptr) {
      out += *p++;
      continue;
    }
    std::string_view name(p + 1, static_cast<std::size_t>(end - p - 1));
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // For "#x41", hex is true and digits is "41", read in base 16 as 65; "#65" reaches the same
      // number in base 10.
      const bool hex = name[1] == 'x' || name[1] == 'X';
      std::string digits(name.substr(hex ? 2 : 1));
      char* stop = nullptr;
      unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // An empty or partly numeric reference such as "&#12a;" is copied through unchanged, ';'
      // included.
      if (digits.empty() || *stop != '\0') {
        out.append(p, static_cast<std::size_t>(end - p + 1));
      } else {
        // A number that Windows1252Of turns into a zero byte is refused rather than stored.
        const char byte = platform::text::Windows1252Of(cp);
        if (byte == '\0') refuseNul(std::string_view(p, static_cast<std::size_t>(end - p + 1)), field);
        out += byte;
      }
    } else {
      // Other named references, such as "&nbsp;", are kept verbatim.
      out.append(p, static_cast<std::size_t>(end - p + 1));
    }
    // Scanning resumes after the ';', so decoded text is never decoded again: "&amp;lt;" gives
    // "&lt;", not "<".
    p = end + 1;
  }
  return out;
}

// A whole number of a packet within the range given: decimal digits, blanks only before them.
std::optional<std::int64_t> integerOf(std::string_view text, std::int64_t least, std::int64_t most) {
  // Blanks are allowed only before the digits and hexadecimal is not read; "-1" for a range
  // starting at 0 gives nullopt.
  std::int64_t n = 0;
  if (platform::text::ParseInt64(text, {.spaces = platform::text::Spaces::kLeading, .hexadecimal = false},
                                 &n) != platform::text::ParseResult::kOk ||
      n < least || n > most)
    return std::nullopt;
  return n;
}

template <typename Integer>
std::optional<std::int64_t> integerOf(std::string_view text) {
  // The range is that of Integer: for int16_t, "40000" falls outside -32768..32767 and gives
  // nullopt.
  return integerOf(text, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
}

// Only these four kinds have a packet type; any other kind throws while the packet is being
// written, so no text is returned.
const char* fieldTypeOf(const FieldDef& def) {
  switch (def.kind) {
    case FieldKind::Smallint:
      return "i2";
    case FieldKind::Integer:
      return "i4";
    case FieldKind::String:
      return "string";
    case FieldKind::Memo:
      return "bin.hex";
    default:
      throw FileError("Field '" + def.name + "' of type " + kindName(def.kind) +
                      " cannot be written to a data packet");
  }
}

// A missing attribute reads as an empty value, so a FIELD without attrname or WIDTH is refused;
// bin.hex is accepted only with SUBTYPE "Text".
FieldDef fieldOfElement(const pugi::xml_node& node) {
  FieldDef def;
  def.name = unescape(node.attribute("attrname").value(), nullptr);
  if (def.name.empty()) throw FileError("FIELD without attrname");
  const std::string type = node.attribute("fieldtype").value();
  const std::string subtype = node.attribute("SUBTYPE").value();
  if (type == "i2") {
    def.kind = FieldKind::Smallint;
  } else if (type == "i4") {
    def.kind = FieldKind::Integer;
  } else if (type == "string") {
    def.kind = FieldKind::String;
    const auto width = integerOf(node.attribute("WIDTH").value(), 0, std::numeric_limits<int>::max());
    if (!width) throw FileError("Field '" + def.name + "' has no valid WIDTH");
    def.size = static_cast<int>(*width);
  } else if (type == "bin.hex" && subtype == "Text") {
    def.kind = FieldKind::Memo;
  } else {
    throw FileError("Field '" + def.name + "' has the unsupported field type '" + type +
                    (subtype.empty() ? "" : "' subtype '" + subtype) + "'");
  }
  return def;
}

// Turns one attribute's raw text into a value of the field's kind.
Value valueOf(const FieldDef& def, const char* raw) {
  std::string text = unescape(raw, &def.name);
  // An attribute that is present but empty reads as null, so an empty string comes back as null.
  if (text.empty()) return Value{};
  switch (def.kind) {
    case FieldKind::Smallint:
    case FieldKind::Integer: {
      const auto n =
          def.kind == FieldKind::Smallint ? integerOf<std::int16_t>(text) : integerOf<std::int32_t>(text);
      if (!n) throw FileError("Invalid value '" + text + "' for field '" + def.name + "'");
      return *n;
    }
    case FieldKind::String:
      // Text longer than a positive WIDTH is cut to WIDTH bytes: WIDTH 5 and "abcdefg" give
      // "abcde"; a size of 0 keeps the text whole.
      if (def.size > 0 && text.size() > static_cast<std::size_t>(def.size))
        text.resize(static_cast<std::size_t>(def.size));
      return text;
    default:
      return text;
  }
}

// Fields are found by name ignoring case: of two fields with one name, the values of one would be
// lost.
void refuseFieldNamedTwice(const std::vector<FieldDef>& fields) {
  // The pairs sort by upper-case name, then by position, so twice points at the earlier of two
  // clashing fields: "Id" at 0 and "ID" at 3 give "Field 'Id' is named twice ('Id' and 'ID')".
  std::vector<std::pair<std::string, std::size_t>> names;  // upper case, position
  for (std::size_t i = 0; i < fields.size(); ++i)
    names.emplace_back(platform::text::UpperCase(fields[i].name, platform::text::Letters::kWindows1252), i);
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end(),
                                        [](const auto& a, const auto& b) { return a.first == b.first; });
  if (twice == names.end()) return;
  const std::string& first = fields[twice->second].name;
  const std::string& second = fields[std::next(twice)->second].name;
  throw FileError("Field '" + first + "' is named twice" +
                  (first == second ? "" : " ('" + first + "' and '" + second + "')"));
}

// An attribute name that the element carries twice (a reader would take either value), or null.
const char* nameGivenTwice(const pugi::xml_node& node) {
  // The views point into the parsed document, so the returned pointer stays valid only while that
  // document lives.
  std::vector<std::string_view> names;
  for (auto attribute : node.attributes()) names.emplace_back(attribute.name());
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  return twice == names.end() ? nullptr : twice->data();
}

// Decimal integers separated by spaces.
std::vector<int> integersOf(std::string_view text) {
  // Words are split at spaces only. An empty or missing attribute gives no numbers, so a packet
  // without CHANGE_LOG keeps its rows as they are.
  std::vector<int> numbers;
  while (true) {
    text = platform::text::TrimStart(text, platform::text::Blank::kSpace);
    if (text.empty()) break;
    const std::string_view word = text.substr(0, text.find(' '));
    std::int32_t n = 0;
    if (platform::text::ParseInt32(word, {.spaces = platform::text::Spaces::kNone, .hexadecimal = false},
                                   &n) != platform::text::ParseResult::kOk)
      throw FileError("Invalid CHANGE_LOG");
    numbers.push_back(n);
    text.remove_prefix(word.size());
  }
  return numbers;
}

}  // namespace

// The writer adds no RowState and no CHANGE_LOG, so reading the text back yields the same rows in
// the same order.
std::string writeDataPacket(const DataPacket& packet) {
  std::string out =
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const auto& def : packet.fields) {
    out += "<FIELD attrname=\"";
    escapeInto(out, def.name);
    out += "\" fieldtype=\"";
    out += fieldTypeOf(def);
    out += "\"";
    if (def.kind == FieldKind::String) out += " WIDTH=\"" + std::to_string(def.size) + "\"";
    if (def.kind == FieldKind::Memo) out += " SUBTYPE=\"Text\"";
    out += "/>";
  }
  out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  for (const auto& row : packet.rows) {
    out += "<ROW";
    for (std::size_t i = 0; i < packet.fields.size(); ++i) {
      const Value& v = row[i];
      // Null values are left out, and a missing attribute reads back as null.
      if (std::holds_alternative<std::monostate>(v)) continue;
      out += " ";
      escapeInto(out, packet.fields[i].name);
      out += "=\"";
      if (std::holds_alternative<std::int64_t>(v))
        out += std::to_string(std::get<std::int64_t>(v));
      else if (std::holds_alternative<std::string>(v))
        escapeInto(out, std::get<std::string>(v));
      out += "\"";
    }
    out += "/>";
  }
  out += "</ROWDATA></DATAPACKET>";
  return out;
}

DataPacket readDataPacket(std::string_view bytes) {
  pugi::xml_document doc;
  // Without parse_escapes, references reach unescape untouched; without parse_eol and
  // parse_wconv_attribute, line breaks and tabs in attribute values stay as written.
  const unsigned options =
      pugi::parse_default & ~pugi::parse_wconv_attribute & ~pugi::parse_eol & ~pugi::parse_escapes;
  auto parsed = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
  if (!parsed) throw FileError(std::string("Not a valid data packet: ") + parsed.description());
  auto root = doc.child("DATAPACKET");
  auto fieldsNode = root.child("METADATA").child("FIELDS");
  // PARAMS may be absent: an attribute of a missing node reads as empty.
  if (!root || !fieldsNode || !root.child("ROWDATA")) throw FileError("Not a valid data packet");

  DataPacket packet;
  for (auto node : fieldsNode.children("FIELD")) packet.fields.push_back(fieldOfElement(node));
  refuseFieldNamedTwice(packet.fields);

  // replaced marks a row superseded by a later version or deleted by the log; base is the index of
  // the row it modifies.
  struct RawRow {
    pugi::xml_node node;
    int state = 0;
    int base = -1;  // the row this one modifies
    bool replaced = false;
  };
  std::vector<RawRow> raw;
  for (auto node : root.child("ROWDATA").children("ROW")) {
    if (const char* twice = nameGivenTwice(node))
      throw FileError("Row " + std::to_string(raw.size() + 1) + " names '" + twice + "' twice");
    // A missing or non-numeric RowState counts as 0, a current row.
    const auto state = integerOf<int>(node.attribute("RowState").value());
    raw.push_back({node, state ? static_cast<int>(*state) : 0});
  }

  const auto log = integersOf(root.child("METADATA").child("PARAMS").attribute("CHANGE_LOG").value());
  // The log is a flat list of triples: row, original row, kind.
  if (log.size() % 3 != 0) throw FileError("Invalid CHANGE_LOG");
  const int count = static_cast<int>(raw.size());
  for (std::size_t i = 0; i < log.size(); i += 3) {
    // Entries are 1-based: the triple "3 1 8" marks row index 0 replaced and gives row index 2 the
    // base 0; an original of 0 becomes -1, an entry with no earlier version.
    const int row = log[i] - 1, original = log[i + 1] - 1, kind = log[i + 2];
    if (row < 0 || row >= count || original >= count) throw FileError("Invalid CHANGE_LOG");
    if (original >= 0) {
      raw[static_cast<std::size_t>(original)].replaced = true;
      if (kind & kModified) raw[static_cast<std::size_t>(row)].base = original;
    }
    if (kind & kDeleted) raw[static_cast<std::size_t>(row)].replaced = true;
  }

  // Values of a row; a modified row takes the fields it does not carry from the row it modifies.
  auto valuesOf = [&](auto&& self, int index, int depth) -> std::vector<Value> {
    // A cycle of base links, such as two rows modifying each other, would recurse without end;
    // after count levels it is refused.
    if (depth > count) throw FileError("Invalid CHANGE_LOG");
    const RawRow& r = raw[static_cast<std::size_t>(index)];
    std::vector<Value> values;
    std::vector<Value> inherited;
    // The inherited values come from the whole chain of earlier versions, resolved recursively.
    if (r.base >= 0) inherited = self(self, r.base, depth + 1);
    for (std::size_t f = 0; f < packet.fields.size(); ++f) {
      auto attribute = r.node.attribute(packet.fields[f].name.c_str());
      if (attribute)
        values.push_back(valueOf(packet.fields[f], attribute.value()));
      else
        values.push_back(r.base >= 0 ? inherited[f] : Value{});
    }
    return values;
  };

  std::vector<std::pair<int, int>> order;  // position of the first version, row
  for (int i = 0; i < count; ++i) {
    const RawRow& r = raw[static_cast<std::size_t>(i)];
    // Rows that were replaced, or whose own state marks them original or deleted, do not appear in
    // the packet.
    if (r.replaced || (r.state & (kOriginal | kDeleted))) continue;
    int root = i;
    // Following base links back to the first version gives the place a modified row takes: with
    // rows 0, 1, 2 where row 2 modifies row 0, the pairs (1,1) and (0,2) put row 2 first, then row
    // 1.
    for (int depth = 0; raw[static_cast<std::size_t>(root)].base >= 0 && depth <= count; ++depth)
      root = raw[static_cast<std::size_t>(root)].base;
    order.emplace_back(root, i);
  }
  // The sort is stable, so rows that share a first version keep the order in which they were read.
  std::stable_sort(order.begin(), order.end(), [](auto a, auto b) { return a.first < b.first; });
  for (auto [position, index] : order) packet.rows.push_back(valuesOf(valuesOf, index, 0));
  return packet;
}

}  // namespace platform::dataset
