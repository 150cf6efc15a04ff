#include "support/grid_layout_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/text/letter_case.h"
#include "support/component_stream.h"

namespace support {
namespace {

template <class T>
struct Named {
  std::string_view name;
  T value;
};

constexpr std::int32_t sys(int index) {
  return static_cast<std::int32_t>(0x80000000u | static_cast<unsigned>(index));
}

// The first name of a value is the one written; later ones are aliases that are only read.
constexpr std::array kColors = {
    Named<std::int32_t>{"clBlack", 0x000000},
    Named<std::int32_t>{"clMaroon", 0x000080},
    Named<std::int32_t>{"clGreen", 0x008000},
    Named<std::int32_t>{"clOlive", 0x008080},
    Named<std::int32_t>{"clNavy", 0x800000},
    Named<std::int32_t>{"clPurple", 0x800080},
    Named<std::int32_t>{"clTeal", 0x808000},
    Named<std::int32_t>{"clGray", 0x808080},
    Named<std::int32_t>{"clSilver", 0xC0C0C0},
    Named<std::int32_t>{"clRed", 0x0000FF},
    Named<std::int32_t>{"clLime", 0x00FF00},
    Named<std::int32_t>{"clYellow", 0x00FFFF},
    Named<std::int32_t>{"clBlue", 0xFF0000},
    Named<std::int32_t>{"clFuchsia", 0xFF00FF},
    Named<std::int32_t>{"clAqua", 0xFFFF00},
    Named<std::int32_t>{"clWhite", 0xFFFFFF},
    Named<std::int32_t>{"clMoneyGreen", 0xC0DCC0},
    Named<std::int32_t>{"clSkyBlue", 0xF0CAA6},
    Named<std::int32_t>{"clCream", 0xF0FBFF},
    Named<std::int32_t>{"clMedGray", 0xA4A0A0},
    Named<std::int32_t>{"clNone", 0x1FFFFFFF},
    Named<std::int32_t>{"clDefault", 0x20000000},
    Named<std::int32_t>{"clScrollBar", sys(0)},
    Named<std::int32_t>{"clBackground", sys(1)},
    Named<std::int32_t>{"clActiveCaption", sys(2)},
    Named<std::int32_t>{"clInactiveCaption", sys(3)},
    Named<std::int32_t>{"clMenu", sys(4)},
    Named<std::int32_t>{"clWindow", sys(5)},
    Named<std::int32_t>{"clWindowFrame", sys(6)},
    Named<std::int32_t>{"clMenuText", sys(7)},
    Named<std::int32_t>{"clWindowText", sys(8)},
    Named<std::int32_t>{"clCaptionText", sys(9)},
    Named<std::int32_t>{"clActiveBorder", sys(10)},
    Named<std::int32_t>{"clInactiveBorder", sys(11)},
    Named<std::int32_t>{"clAppWorkSpace", sys(12)},
    Named<std::int32_t>{"clHighlight", sys(13)},
    Named<std::int32_t>{"clHighlightText", sys(14)},
    Named<std::int32_t>{"clBtnFace", sys(15)},
    Named<std::int32_t>{"clBtnShadow", sys(16)},
    Named<std::int32_t>{"clGrayText", sys(17)},
    Named<std::int32_t>{"clBtnText", sys(18)},
    Named<std::int32_t>{"clInactiveCaptionText", sys(19)},
    Named<std::int32_t>{"clBtnHighlight", sys(20)},
    Named<std::int32_t>{"cl3DDkShadow", sys(21)},
    Named<std::int32_t>{"cl3DLight", sys(22)},
    Named<std::int32_t>{"clInfoText", sys(23)},
    Named<std::int32_t>{"clInfoBk", sys(24)},
    Named<std::int32_t>{"clHotLight", sys(26)},
    Named<std::int32_t>{"clGradientActiveCaption", sys(27)},
    Named<std::int32_t>{"clGradientInactiveCaption", sys(28)},
    Named<std::int32_t>{"clMenuHighlight", sys(29)},
    Named<std::int32_t>{"clMenuBar", sys(30)},
    Named<std::int32_t>{"clDkGray", 0x808080},
    Named<std::int32_t>{"clLtGray", 0xC0C0C0},
};

constexpr std::array kCharsets = {
    Named<int>{"ANSI_CHARSET", 0},          Named<int>{"DEFAULT_CHARSET", 1},
    Named<int>{"SYMBOL_CHARSET", 2},        Named<int>{"MAC_CHARSET", 77},
    Named<int>{"SHIFTJIS_CHARSET", 128},    Named<int>{"HANGEUL_CHARSET", 129},
    Named<int>{"JOHAB_CHARSET", 130},       Named<int>{"GB2312_CHARSET", 134},
    Named<int>{"CHINESEBIG5_CHARSET", 136}, Named<int>{"GREEK_CHARSET", 161},
    Named<int>{"TURKISH_CHARSET", 162},     Named<int>{"VIETNAMESE_CHARSET", 163},
    Named<int>{"HEBREW_CHARSET", 177},      Named<int>{"ARABIC_CHARSET", 178},
    Named<int>{"BALTIC_CHARSET", 186},      Named<int>{"RUSSIAN_CHARSET", 204},
    Named<int>{"THAI_CHARSET", 222},        Named<int>{"EASTEUROPE_CHARSET", 238},
    Named<int>{"OEM_CHARSET", 255},
};

// Identifiers compare ignoring ASCII case, as the platform reads them.
bool sameIdent(std::string_view a, std::string_view b) {
  return platform::text::SameIgnoringCase(a, b, platform::text::Letters::kAscii);
}

template <class T, std::size_t N>
std::optional<std::string_view> nameIn(const std::array<Named<T>, N>& table, T value) {
  for (const auto& entry : table)
    if (entry.value == value) return entry.name;
  return std::nullopt;
}

template <class T, std::size_t N>
std::optional<T> valueIn(const std::array<Named<T>, N>& table, std::string_view name) {
  for (const auto& entry : table)
    if (sameIdent(entry.name, name)) return entry.value;
  return std::nullopt;
}

using stream::CollectionItem;
using ExtraProperties = std::vector<stream::Property>;
using stream::Property;
using stream::Value;
using stream::ValueKind;

[[noreturn]] void notALayout(const std::string& why) {
  throw LayoutFileError("Not a grid layout: " + why);
}

int integerOf(const Property& p) {
  if (!p.value.isInteger() || p.value.integer < INT32_MIN || p.value.integer > INT32_MAX)
    notALayout(p.name + " is not an integer");
  return static_cast<int>(p.value.integer);
}

bool booleanOf(const Property& p) {
  if (!p.value.isBoolean()) notALayout(p.name + " is not a Boolean");
  return p.value.kind == ValueKind::True;
}

std::string stringOf(const Property& p) {
  if (!p.value.isString()) notALayout(p.name + " is not a string");
  return p.value.text;
}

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

CollectionItem itemOf(const GridColumn& c) {
  CollectionItem item;
  auto add = [&](const char* name, Value value) { item.properties.push_back({name, std::move(value)}); };
  add("Expanded", Value::ofBoolean(c.expanded));
  if (!c.fieldName.empty()) add("FieldName", Value::ofString(c.fieldName));
  if (c.titleCaption) add("Title.Caption", Value::ofString(*c.titleCaption));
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
std::optional<std::string_view> colorName(std::int32_t color) {
  return nameIn(kColors, color);
}
std::optional<std::int32_t> colorOfName(std::string_view name) {
  return valueIn(kColors, name);
}
std::optional<std::string_view> charsetName(int charset) {
  return nameIn(kCharsets, charset);
}
std::optional<int> charsetOfName(std::string_view name) {
  return valueIn(kCharsets, name);
}

std::vector<GridColumn> readColumnLayout(std::string_view bytes) {
  stream::Component wrapper;
  try {
    wrapper = stream::readComponentStream(bytes);
  } catch (const stream::StreamError& e) {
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw LayoutFileError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw LayoutFileError("Cannot write file \"" + path + "\"");
}

}  // namespace support
