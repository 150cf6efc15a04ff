// Text from outside as the system takes it in from a terminal and shows it back in a message.

#include <gtest/gtest.h>

#include <string>

#include "platform/text/encoding.h"
#include "platform/text/excerpt.h"

using namespace platform::text;

TEST(TypedText, ConvertedFromTheTerminalsSetWhereTheCodePageHoldsIt) {
  struct Case {
    const char* set;
    std::string typed;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8", "<OS>1001</OS>", "<OS>1001</OS>"},
      {"UTF-8", "a\xC3\xA7\xC3\xA3o \xE2\x82\xAC \xC5\xB8", "a\xE7\xE3o \x80 \x9F"},
      // Full-width digits, a letter beyond the code page, bytes that are no UTF-8.
      {"UTF-8", "\xEF\xBC\x97\xEF\xBC\x90", "??"},
      {"utf8", "\xF0\x9F\x98\x80x", "?x"},
      {"UTF-8", "\xC3(\x80\xC0\xAF\xE0\x80\xAF", "?(??????"},
      {"ISO-8859-1", "n\xFAmero", "n\xFAmero"},
      {"ISO-8859-15", "\xA4 \xFA", "\x80 \xFA"},
      {"ANSI_X3.4-1968", "\xEF\xBC\x97", "\xEF\xBC\x97"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.typed);
    const std::string text = FromCharacterSet(c.typed, c.set);
    EXPECT_EQ(text, c.text);
    // What the code page holds comes back as typed.
    if (text.find('?') == std::string::npos) {
      EXPECT_EQ(ToCharacterSet(text, c.set), c.typed);
    }
  }
}

TEST(TypedText, ALongValueIsShownAsAMarkedPrefix) {
  const std::string limit(kExcerptLength, 'x');
  EXPECT_EQ(Excerpt(""), "");
  EXPECT_EQ(Excerpt(limit), limit);
  EXPECT_EQ(Excerpt(limit + "y"), limit + "\x85 (61 caracteres)");
  EXPECT_EQ(Excerpt(std::string(2'000'000, '\xE9')),
            std::string(kExcerptLength, '\xE9') + "\x85 (2000000 caracteres)");
}
