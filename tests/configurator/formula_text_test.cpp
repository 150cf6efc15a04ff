#include "configurator/rules/formula_text.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

using namespace configurator;

namespace {

// Items hold preco 12,5, quantidade 3 and nome O'Brien; the master holds uf SP and total null.
std::string translate(const std::string& formula) {
  const std::map<std::string, std::string> items{{"preco", "12,5"}, {"quantidade", "3"}, {"nome", "O'Brien"}};
  const std::map<std::string, std::string> master{{"uf", "SP"}, {"total", "0"}, {"cfop", "5,102"}};
  return FormulaTemplate(formula).translate([&](FormulaTemplate::Source source, const std::string& field) {
    const auto& fields = source == FormulaTemplate::Source::Items ? items : master;
    auto it = fields.find(field);
    if (it == fields.end()) throw std::runtime_error("Field '" + field + "' not found");
    return TextoDoValor(it->second);
  });
}

}  // namespace

TEST(TraduzFormula, WritesValuesInPlaceOfReferences) {
  struct Case {
    std::string formula, expected;
  };
  const Case cases[] = {
      // The blank that ends a reference is consumed; the one added at the end likewise.
      {"I.preco * I.quantidade", "12.5* 3"},
      {"i.preco + o.total", "12.5+ 0"},
      {"2 + 3", "2 + 3 "},
      // A value inside quotes stays one literal.
      {"'I.nome ' = 'x'", "'O''Brien' = 'x' "},
      {"O.uf = 'SP'", "SP= 'SP' "},
      // Decimal commas turn into points.
      {"O.cfop", "5.102"},
      {"", " "},
      {"(I.preco )", "(12.5) "},
      // Line breaks do not end a reference: only a blank does.
      {"1\r\n+ I.quantidade", "1\r\n+ 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(translate(c.formula), c.expected) << c.formula;
}

TEST(TraduzFormula, ReferenceBeforeAParenthesisNamesAnUnknownField) {
  EXPECT_THROW(translate("(I.preco)"), std::runtime_error);
  EXPECT_THROW(translate("I. + 1"), std::runtime_error);  // empty field name
}

// A point anywhere but after I or O is refused, naming the word that holds it; before, such a token
// vanished with the blank after it and the rest ran (0 - 0.5 + 1 gave 0 - + 1).
TEST(TraduzFormula, APointOutsideAReferenceIsRefused) {
  struct Case {
    std::string formula, word;
  };
  const Case cases[] = {
      {"0 - 0.5 + I.quantidade * I.preco", "0.5"},
      {"I.preco * 0.18", "0.18"},
      {"I.preco * 10.5", "10.5"},
      {"(2.5) ", "(2.5)"},
      {"x.y", "x.y"},
      {"A.b + 1", "A.b"},
      {"I.preco * 1.\r\n+ 1", "1."},
      {"1 + .5", ".5"},
      {"a . b", "."},
      {"I.preco >= O.total and 'S.P' = O.uf", "'S.P'"},
      {"case I.quantidade of 1..3: ", "1..3:"},
      {"Dobro(I.quantidade ); external 'lib.so' name 'dobro';", "'lib.so'"},
  };
  for (const Case& c : cases) {
    try {
      translate(c.formula);
      ADD_FAILURE() << c.formula;
    } catch (const PointOutsideReference& error) {
      EXPECT_EQ(error.word(), c.word) << c.formula;
      EXPECT_NE(std::string(error.what()).find("'" + c.word + "'"), std::string::npos) << error.what();
    }
  }
  // I. and O. references stay as they were, in either case and in the middle of a word.
  EXPECT_EQ(translate("XI.quantidade  + o.uf"), "X3 + SP");
  EXPECT_EQ(translate(".5"), ".5 ");  // a point that opens the text follows no character
}

TEST(TraduzFormula, UnitTexts) {
  EXPECT_EQ(
      MontaTextoDecisao("1 = 1"),
      "unit Unit1; \r\nfunction Decide(cds):variant; \r\nbegin \r\n  Result := 0; \r\n if 1 = 1 then\r\n"
      "     Result := 1;\r\nend; \r\nend. \r\n");
  // A formula ending in a reference runs straight into "End;".
  EXPECT_EQ(MontaTextoFormula("12.5* 3"),
            " Unit Test; function main: Currency;      begin                     result := 12.5* 3End;      "
            "End.       ");
}

TEST(TextoDoValor, CommasAndQuotes) {
  EXPECT_EQ(TextoDoValor("1234,56"), "1234.56");
  EXPECT_EQ(TextoDoValor("a,b'c"), "a.b''c");
  EXPECT_EQ(TextoDoValor("1,5", false), "1,5");
  EXPECT_EQ(TextoDoValor(""), "");
}
