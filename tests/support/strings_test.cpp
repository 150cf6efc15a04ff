#include "support/strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace support;

TEST(TextoEntre, CutsBetweenFirstOccurrencesOfBothDelimiters) {
  struct Case {
    std::string text, start, end, expected;
  };
  const Case cases[] = {
      {"<OS>123</OS>", "<OS>", "</OS>", "123"},
      {"<OS></OS>", "<OS>", "</OS>", ""},
      {"<EXP>7</EXP>", "<OS>", "</OS>", ""},
      // A missing start delimiter counts as position 0: the cut starts at the delimiter's length.
      {"123456</OS>", "<OS>", "</OS>", "456"},
      {"12</OS>", "<OS>", "</OS>", ""},
      {"<VNUM> 5 </VNUM>", "<VNUM>", "</VNUM>", " 5 "},
      {"</OS>9<OS>", "<OS>", "</OS>", ""},
      {"<OS>12", "<OS>", "</OS>", ""},
      {"x/*<LISTA>*/:A,:B/*</LISTA>*/y", "/*<LISTA>*/", "/*</LISTA>*/", ":A,:B"},
      {"<OS>1</OS><EXP>2</EXP>", "<EXP>", "</EXP>", "2"},
      {"", "<OS>", "</OS>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextoEntre(c.text, c.start, c.end), c.expected) << c.text;
}

TEST(SubstituiTexto, RestartsFromTheBeginningAfterEachReplacement) {
  struct Case {
    std::string text, find, replacement, expected;
  };
  const Case cases[] = {
      {"aaaa", "aa", "a", "a"},
      {"abc", "", "x", "abc"},
      {":COD and :CODOS", ":COD", "7", "7 and 7OS"},
      {"1,5", ",", ".", "1.5"},
      {"a-b-c", "-", "", "abc"},
      {"xaab", "ab", "b", "xb"},  // the replacement joins with the character before it
      {"abab", "ab", "ba", "bbaa"},
      {"", "a", "b", ""},
      {"nada", "x", "y", "nada"},
      {"caf\xe9", "\xe9", "e", "cafe"},
  };
  for (const Case& c : cases) EXPECT_EQ(SubstituiTexto(c.text, c.find, c.replacement), c.expected) << c.text;
}

TEST(SubstituiTexto, ReplacementHoldingTheSearchedTextRaisesInsteadOfHanging) {
  EXPECT_THROW(SubstituiTexto("valor :A", ":A", "x:Ay"), EndlessReplacement);
  // Without an occurrence there is nothing to replace, so it ends at once.
  EXPECT_EQ(SubstituiTexto("nada", ":A", ":A:A"), "nada");
}

TEST(SubstituiTexto, EndlessGrowthWithoutContainmentRaises) {
  // "ab" -> "bbaa" never contains "ab" but keeps forming a new one with the characters around it.
  EXPECT_THROW(SubstituiTexto("aab", "ab", "bbaa"), EndlessReplacement);
}

TEST(SubstituiTexto, LongInputsThatEndFinish) {
  EXPECT_EQ(SubstituiTexto(std::string(200000, 'a'), "aa", "a"), "a");
  EXPECT_EQ(SubstituiTexto(std::string(200000, 'a'), "a", "bb"), std::string(400000, 'b'));
}

TEST(TrocaCaractere, ComparesIgnoringLetterCase) {
  EXPECT_EQ(TrocaCaractere("1,234,5", ',', '.'), "1.234.5");
  EXPECT_EQ(TrocaCaractere("", ',', '.'), "");
  EXPECT_EQ(TrocaCaractere("Aba", 'a', 'o'), "obo");
  EXPECT_EQ(TrocaCaractere("\xc7\xe7", '\xe7', 'c'), "cc");
}

TEST(Maiusculas, FollowsWindows1252IncludingAccents) {
  EXPECT_EQ(Maiusculas("a\xe7\xe3o \xe9 \xfd\xff\x9a\x9c\x9e"), "A\xc7\xc3O \xc9 \xdd\x9f\x8a\x8c\x8e");
  // ß, µ and the division sign have no single-byte capital and stay.
  EXPECT_EQ(Maiusculas("\xdf\xb5\xf7"), "\xdf\xb5\xf7");
  EXPECT_EQ(Maiusculas("Abc-123"), "ABC-123");
}

TEST(EstaVazio, TreatsControlCharactersAsBlank) {
  EXPECT_TRUE(EstaVazio(""));
  EXPECT_TRUE(EstaVazio("   "));
  EXPECT_TRUE(EstaVazio("\t\r\n"));
  EXPECT_FALSE(EstaVazio(" a "));
  EXPECT_FALSE(EstaVazio("\xa0"));
}

TEST(Corta, ClampsStartAndCount) {
  EXPECT_EQ(Corta("abcdef", 0, 2), "ab");
  EXPECT_EQ(Corta("abcdef", -5, 3), "abc");
  EXPECT_EQ(Corta("abcdef", 5, 10), "ef");
  EXPECT_EQ(Corta("abcdef", 3, -1), "");
  EXPECT_EQ(Corta("abcdef", 7, 1), "");
  EXPECT_EQ(Corta("", 1, 1), "");
}
