/*
 * Converts between a grid's columns and the streamed layout format. Reading parses the component
 * stream, finds its Columns collection and maps each item's properties onto a GridColumn through
 * typed helpers that throw LayoutFileError. Writing goes the other way through itemOf into a
 * "TColumnsWrapper" component. Item properties that columnOf does not know ride along in
 * layoutExtras and are written back. saveColumnLayout composes the bytes before touching the disk.
 */
#include "support/grid_layout_file.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/file_replacement.h"
#include "platform/text/letter_case.h"
#include "support/component_stream.h"

namespace support {
namespace {

// Identifiers compare ignoring ASCII case, as the platform reads them.
bool sameIdent(std::string_view a, std::string_view b) {
  return platform::text::SameIgnoringCase(a, b, platform::text::Letters::kAscii);
}

using stream::CollectionItem;
using ExtraProperties = std::vector<stream::Property>;
using stream::Property;
using stream::Value;
using stream::ValueKind;

// Every failure after stream parsing comes through here, so callers catch one error type whose
// message names the property.
[[noreturn]] void notALayout(const std::string& why) {
  throw LayoutFileError("Not a grid layout: " + why);
}

// Values outside 32 bits are rejected rather than cut.
int integerOf(const Property& p) {
  if (!p.value.isInteger() || p.value.integer < INT32_MIN || p.value.integer > INT32_MAX)
    notALayout(p.name + " is not an integer");
  return static_cast<int>(p.value.integer);
}

// isBoolean admits both boolean kinds; only True gives true.
bool booleanOf(const Property& p) {
  if (!p.value.isBoolean()) notALayout(p.name + " is not a Boolean");
  return p.value.kind == ValueKind::True;
}

std::string stringOf(const Property& p) {
  if (!p.value.isString()) notALayout(p.name + " is not a string");
  return p.value.text;
}

// An identifier colorOfName does not know fails; it is not read as a number.
std::int32_t colorOf(const Property& p) {
  if (p.value.kind == ValueKind::Ident) {
    if (auto color = colorOfName(p.value.text)) return *color;
    notALayout(p.name + " is the unknown colour " + p.value.text);
  }
  return integerOf(p);
}

int charsetOf(const Property& p) {
  if (p.value.kind == ValueKind::Ident) {
    if (auto charset = charsetOfName(p.value.text)) return *charset;
    notALayout(p.name + " is the unknown charset " + p.value.text);
  }
  return integerOf(p);
}

// Names match ignoring case, in any order. Any title font property sets titleFontStored so the
// font is written back whole. Unknown properties are gathered into a vector created on the first
// one.
GridColumn columnOf(const CollectionItem& item) {
  GridColumn c;
  for (const Property& p : item.properties) {
    const std::string& n = p.name;
    if (sameIdent(n, "FieldName")) {
      c.fieldName = stringOf(p);
    } else if (sameIdent(n, "Width")) {
      c.width = integerOf(p);
    } else if (sameIdent(n, "Visible")) {
      c.visible = booleanOf(p);
    } else if (sameIdent(n, "Expanded")) {
      c.expanded = booleanOf(p);
    } else if (sameIdent(n, "Title.Caption")) {
      c.titleCaption = stringOf(p);
    } else if (sameIdent(n, "Title.Font.Charset")) {
      c.titleFont.charset = charsetOf(p);
      c.titleFontStored = true;
    } else if (sameIdent(n, "Title.Font.Color")) {
      c.titleFont.color = colorOf(p);
      c.titleFontStored = true;
    } else if (sameIdent(n, "Title.Font.Height")) {
      c.titleFont.height = integerOf(p);
      c.titleFontStored = true;
    } else if (sameIdent(n, "Title.Font.Name")) {
      c.titleFont.name = stringOf(p);
      c.titleFontStored = true;
    } else if (sameIdent(n, "Title.Font.Style")) {
      if (p.value.kind != ValueKind::Set) notALayout(n + " is not a set");
      c.titleFont.style = p.value.elements;
      c.titleFontStored = true;
    } else {
      if (!c.layoutExtras.has_value()) c.layoutExtras = ExtraProperties();
      std::any_cast<ExtraProperties&>(c.layoutExtras).push_back(p);
    }
  }
  return c;
}

Value colorValue(std::int32_t color) {
  if (auto name = colorName(color)) return Value::ofIdent(std::string(*name));
  return Value::ofInteger(color);
}

Value charsetValue(int charset) {
  if (auto name = charsetName(charset)) return Value::ofIdent(std::string(*name));
  return Value::ofInteger(charset);
}

// Writes Expanded first and Visible last, with the kept unknown properties just before Visible. An
// empty field name, an absent caption and an absent width are left out.
CollectionItem itemOf(const GridColumn& c) {
  CollectionItem item;
  auto add = [&](const char* name, Value value) { item.properties.push_back({name, std::move(value)}); };
  add("Expanded", Value::ofBoolean(c.expanded));
  if (!c.fieldName.empty()) add("FieldName", Value::ofString(c.fieldName));
  if (c.titleCaption) add("Title.Caption", Value::ofString(*c.titleCaption));
  // A font that matches the default and was not in the file is left out entirely.
  if (c.titleFontStored || c.titleFont != platform::ui::GridFont{}) {
    add("Title.Font.Charset", charsetValue(c.titleFont.charset));
    add("Title.Font.Color", colorValue(c.titleFont.color));
    add("Title.Font.Height", Value::ofInteger(c.titleFont.height));
    add("Title.Font.Name", Value::ofString(c.titleFont.name));
    add("Title.Font.Style", Value::ofSet(c.titleFont.style));
  }
  if (c.width) add("Width", Value::ofInteger(*c.width));
  if (const auto* extras = std::any_cast<ExtraProperties>(&c.layoutExtras))
    for (const Property& p : *extras) item.properties.push_back(p);
  add("Visible", Value::ofBoolean(c.visible));
  return item;
}

}  // namespace

std::vector<GridColumn> readColumnLayout(std::string_view bytes) {
  stream::Component wrapper;
  try {
    wrapper = stream::readComponentStream(bytes);
  } catch (const stream::StreamError& e) {
    // Stream errors keep their text but become LayoutFileError. The column list is returned only
    // once every column has been read.
    throw LayoutFileError(e.what());
  }
  const Value* columns = wrapper.find("Columns");
  if (columns == nullptr) notALayout("no Columns property");
  if (columns->kind != ValueKind::Collection) notALayout("Columns is not a collection");
  std::vector<GridColumn> result;
  for (const CollectionItem& item : columns->items) result.push_back(columnOf(item));
  return result;
}

std::string writeColumnLayout(const std::vector<GridColumn>& columns) {
  stream::Component wrapper;
  wrapper.className = "TColumnsWrapper";
  std::vector<CollectionItem> items;
  for (const GridColumn& c : columns) items.push_back(itemOf(c));
  wrapper.properties.push_back({"Columns", Value::ofCollection(std::move(items))});
  return stream::writeComponentStream(wrapper);
}

void saveColumnLayout(GridColumns& grid, const std::string& path) {
  const std::string bytes = writeColumnLayout(grid.columns());
  // A fresh installation has no Dados/Cols yet. A folder that cannot be made shows in the error of
  // the file.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // Replaced at once: a disk that fills up while it is written leaves the layout it had.
  try {
    platform::os::ReplaceFile(path, bytes, 0644);
  } catch (const std::system_error& error) {
    // The message carries the path and the system's text for the error code.
    throw LayoutFileError("Cannot create file \"" + path + "\". " + std::strerror(error.code().value()));
  }
}

}  // namespace support
