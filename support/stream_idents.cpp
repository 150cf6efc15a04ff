/*
 * Maps between names and integer values for colours and font charsets, using two fixed tables of
 * name-value pairs. Each lookup walks its table from the front. By value it returns the first
 * entry's name; by name it compares ignoring ASCII case and returns the first match's value.
 * Values with two entries, such as 0x808080 for clGray and clDkGray, therefore print as the
 * earlier name but read back from either.
 */
#include "support/stream_idents.h"

#include <algorithm>
#include <array>

namespace support {
namespace {

// Pairs a name with its value; the names are string literals, so views into them stay valid for
// the whole run.
template <class T>
struct Named {
  std::string_view name;
  T value;
};

// Sets the top bit over a small index: sys(5) is 0x80000005, which is negative as an int32. These
// values therefore never meet the plain colours, which stay within 0xFFFFFF, nor clNone and
// clDefault.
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

// Each value and each name appears once here, so charsetName and charsetOfName are exact inverses
// over this table.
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
  // Lengths are compared first, so "clRed" against "clRedX" fails without reading past the shorter
  // view. Only a to z are raised, so bytes above 127 must match exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

// Linear scan by value; a value not in the table, such as sys(25), gives nothing.
template <class T, std::size_t N>
std::optional<std::string_view> nameIn(const std::array<Named<T>, N>& table, T value) {
  for (const auto& entry : table)
    if (entry.value == value) return entry.name;
  return std::nullopt;
}

// Linear scan by name: colorOfName("CLWINDOWTEXT") finds clWindowText and gives sys(8).
template <class T, std::size_t N>
std::optional<T> valueIn(const std::array<Named<T>, N>& table, std::string_view name) {
  for (const auto& entry : table)
    if (sameIdent(entry.name, name)) return entry.value;
  return std::nullopt;
}

}  // namespace

// The returned view points into the table's literal, so the caller may keep it without copying.
std::optional<std::string_view> colorName(std::int32_t color) {
  return nameIn(kColors, color);
}
std::optional<std::int32_t> colorOfName(std::string_view name) {
  return valueIn(kColors, name);
}
std::optional<std::string_view> charsetName(int charset) {
  return nameIn(kCharsets, charset);
}
// A number written in place of a name, such as "1", is not parsed here and gives nothing.
std::optional<int> charsetOfName(std::string_view name) {
  return valueIn(kCharsets, name);
}

}  // namespace support
