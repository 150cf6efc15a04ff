#include "configurator/rules/update_text.h"
#include "support/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace configurator;

namespace {

std::string fill(const std::string& text) {
  const std::map<std::string, std::string> fields{
      {"ICMS", "1234,56"}, {"ICMSST", "10"}, {"OBS", "a,b"}, {"NOME", "D'\xc1vila"}, {"VAZIO", ""}};
  return UpdateTemplate(text).fill([&](const std::string& name) {
    auto it = fields.find(name);
    if (it == fields.end()) throw std::runtime_error("Field '" + name + "' not found");
    return it->second;
  });
}

}  // namespace

TEST(UpdateTemplate, PlaceholderLists) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      // No list: nothing replaced here (the fixed placeholders come later).
      {"update os set x = :ICMS where os = :COD", "update os set x = :ICMS where os = :COD"},
      {"update os set a = :ICMSST, b = :ICMS /*<LISTA>*/\r\n:ICMSST\r\n:ICMS\r\n/*</LISTA>*/",
       "update os set a = 10, b = 1234.56 "},
      // The first placeholder on the marker's own line is not one.
      {"set a = :ICMS, b = :ICMSST/*<LISTA>*/:ICMS\r\n:ICMSST\r\n/*</LISTA>*/", "set a = :ICMS, b = 10"},
      // An empty list is one line break: removing it removes every line break of the statement.
      {"update os\r\nset a = 1\r\n/*<LISTA>*/\r\n/*</LISTA>*/", "update osset a = 1"},
      // LF and CR alone end lines too; commas in text values turn into points as well.
      {"x = ':OBS' /*<LISTA>*/\n:OBS\r:VAZIO\n/*</LISTA>*/", "x = 'a.b' "},
      // Quotes in values are doubled so the literal stays one literal.
      {"n = ':NOME'/*<LISTA>*/\r\n:NOME\r\n/*</LISTA>*/", "n = 'D''\xc1vila'"},
      // Replacement is textual and global: a shorter placeholder listed first eats the longer.
      {"a = :ICMSST/*<LISTA>*/\r\n:ICMS\r\n:ICMSST\r\n/*</LISTA>*/", "a = 1234.56ST"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fill(c.text), c.expected) << c.text;
}

TEST(UpdateTemplate, UnknownOrBlankPlaceholderLinesFail) {
  EXPECT_THROW(fill("x/*<LISTA>*/\r\n:NADA\r\n/*</LISTA>*/"), std::runtime_error);
  EXPECT_THROW(fill("x/*<LISTA>*/\r\n:ICMS\r\n\r\n/*</LISTA>*/"), std::runtime_error);
  EXPECT_THROW(fill("x/*<LISTA>*/\r\n :ICMS\r\n/*</LISTA>*/"), std::runtime_error);
}

TEST(UpdateTemplate, LinesOfAText) {
  EXPECT_EQ(LinhasDoTexto(""), std::vector<std::string>{});
  EXPECT_EQ(LinhasDoTexto("\r\n"), std::vector<std::string>{""});
  EXPECT_EQ(LinhasDoTexto("a\r\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(LinhasDoTexto("a\n\rb\r"), (std::vector<std::string>{"a", "", "b"}));
}

// The one-pass replacement must give exactly what replacing again from the start gives, also where
// a replacement joins its neighbours into a new occurrence.
TEST(UpdateTemplate, FixedPlaceholderReplacementMatchesReplaceAll) {
  const std::string alphabet = ":AB1";
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  auto word = [&](std::size_t maxLength) {
    std::string w;
    for (std::size_t n = next() % (maxLength + 1); n > 0; --n) w += alphabet[next() % alphabet.size()];
    return w;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = word(12), marker = word(3), value = word(3);
    std::string expected, actual;
    bool expectedThrows = false, actualThrows = false;
    try {
      expected = support::SubstituiTexto(text, marker, value);
    } catch (const support::EndlessReplacement&) {
      expectedThrows = true;
    }
    try {
      actual = TrocaMarcador(text, marker, value);
    } catch (const support::EndlessReplacement&) {
      actualThrows = true;
    }
    ASSERT_EQ(actualThrows, expectedThrows) << text << " / " << marker << " / " << value;
    ASSERT_EQ(actual, expected) << text << " / " << marker << " / " << value;
  }
}
