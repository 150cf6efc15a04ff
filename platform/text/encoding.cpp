#include "platform/text/encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>

namespace platform::text {
namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page leaves the byte unassigned.
constexpr char32_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A byte that is no character of UTF-8 (a lone continuation, a cut or overlong sequence) counts as
// one character the code page does not hold.
std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool whole = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (whole && length > 2 && cp < (length == 3 ? 0x800u : 0x10000u)) whole = false;
    out += whole ? Windows1252Of(cp) : '?';
    i += whole ? length : 1;
  }
  return out;
}

// "UTF-8", "utf8", "Utf-8" all name the same set.
std::string Normalized(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

bool IsAscii(const std::string& normalized) {
  return normalized == "ANSIX3.41968" || normalized == "ASCII" || normalized == "USASCII" ||
         normalized.empty();
}

// ASCII says nothing about the terminal, and Windows-1252 is the system's own set.
bool PassesUnchanged(const std::string& normalized) {
  return IsAscii(normalized) || normalized == "CP1252" || normalized == "WINDOWS1252";
}

// One character at a time, so that one the other set does not hold becomes "?" and the rest goes on.
std::string ThroughIconv(std::string_view text, const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  char buffer[64];
  for (char c : text) {
    char in[1] = {c};
    char* in_pointer = in;
    std::size_t in_left = 1;
    char* out_pointer = buffer;
    std::size_t out_left = sizeof buffer;
    if (iconv(cd, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += '?';
      continue;
    }
    out.append(buffer, static_cast<std::size_t>(out_pointer - buffer));
  }
  iconv_close(cd);
  return out;
}

// The character set the locale variables name, when the locale itself is not installed:
// "pt_BR.UTF-8@euro" names UTF-8.
std::string NamedInVariables() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string name(value);
    const auto dot = name.find('.');
    if (dot == std::string::npos) return {};
    name = name.substr(dot + 1);
    return name.substr(0, name.find('@'));
  }
  return {};
}

}  // namespace

char32_t CodePointOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80 || byte > 0x9F) return byte;
  const char32_t mapped = kHighControls[byte - 0x80];
  return mapped != 0 ? mapped : byte;
}

char Windows1252Of(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) return static_cast<char>(code_point);
  for (int i = 0; i < 32; ++i) {
    // An unassigned byte stands for the code point of its own value.
    const char32_t held = kHighControls[i] != 0 ? kHighControls[i] : static_cast<char32_t>(0x80 + i);
    if (held == code_point) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::string ToUtf8(std::string_view windows1252) {
  std::string out;
  out.reserve(windows1252.size());
  for (char c : windows1252) AppendUtf8(out, CodePointOf(c));
  return out;
}

std::string ToCharacterSet(std::string_view windows1252, const std::string& character_set) {
  if (IsUtf8(character_set)) return ToUtf8(windows1252);
  const std::string normalized = Normalized(character_set);
  if (PassesUnchanged(normalized)) return std::string(windows1252);
  return ThroughIconv(windows1252, character_set, "CP1252");
}

const std::string& TerminalCharacterSet() {
  static const std::string character_set = [] {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return NamedInVariables();
    std::string name = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return name;
  }();
  return character_set;
}

bool IsUtf8(const std::string& character_set) {
  return Normalized(character_set) == "UTF8";
}

std::string ForTerminal(std::string_view windows1252) {
  return ToCharacterSet(windows1252, TerminalCharacterSet());
}

std::string FromCharacterSet(std::string_view text, const std::string& character_set) {
  if (IsUtf8(character_set)) return FromUtf8(text);
  const std::string normalized = Normalized(character_set);
  if (PassesUnchanged(normalized)) return std::string(text);
  // The sets of other locales have a byte per character.
  return ThroughIconv(text, "CP1252", character_set);
}

std::string FromTerminal(std::string_view typed) {
  return FromCharacterSet(typed, TerminalCharacterSet());
}

}  // namespace platform::text
