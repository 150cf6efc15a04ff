/*
 * Writes rule sets as SQL text into a test database's rule tables, plain or with the SERV suffix,
 * and loads fixture scripts. storeRules empties the four tables and writes master row 1, then the
 * decisions, expressions and totals. Those rows go in from last to first, with order numbers
 * counted down to match. fillSample fills a RuleSet's datasets with rows that hold quotes, CR LF
 * line breaks and empty cells.
 */
#include "tests/testlib/rule_fixture.h"

#include "tests/testlib/temp_folder.h"

namespace testlib {

// Doubles every single quote to make an SQL literal: D'x becomes 'D''x'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

void storeDecisions(const testlib::TestDatabase& db, const std::vector<Decision>& decisoes, bool services) {
  // The SERV tables hold the rules for services; the plain tables hold those for products.
  const std::string suffix = services ? "SERV" : "";
  auto connection = db.connect();
  connection->execute("DELETE FROM GRUPOEXP" + suffix);
  // The loader reads the rows in the table's own order, where a new row may take the place of one
  // deleted before. Reading the table now lets the engine free those places at once, so that the
  // rows below take them in order, instead of the engine's background collector freeing some
  // halfway through the inserts.
  connection->openQuery("SELECT COUNT(*) FROM GRUPOEXP" + suffix)->field(0).asInteger();
  // Loading puts every row before the one loaded earlier: the rows go in last-first.
  for (auto d = decisoes.rbegin(); d != decisoes.rend(); ++d)
    connection->execute("INSERT INTO GRUPOEXP" + suffix +
                        " (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, " + std::to_string(d->code) +
                        ", " + quoted(d->descricao) + ", " + quoted(d->regra) + ")");
}

void storeRules(const testlib::TestDatabase& db, const Rules& rules, bool services) {
  const std::string suffix = services ? "SERV" : "";
  auto connection = db.connect();
  for (const char* table : {"NFREGRAS", "GRUPOEXP", "EXPRESOES", "NFTOTALIZA"})
    connection->execute(std::string("DELETE FROM ") + table + suffix);
  connection->execute(
      "INSERT INTO NFREGRAS" + suffix +
      " (CODREGRA, DESCRICAO, SQLMESTRE, SQLITENS, SQLUPMESTRE, SQLUPITENS) VALUES (1, 'teste', " +
      quoted(rules.mestre) + ", " + quoted(rules.itens) + ", " + quoted(rules.upMestre) + ", " +
      quoted(rules.upItem) + ")");
  storeDecisions(db, rules.decisoes, services);
  // ORDEM counts down as the loop goes backwards, so expression k (counting from 0) gets k + 1:
  // with three expressions, the first gets 1 and the last 3.
  int ordem = static_cast<int>(rules.expressoes.size());
  for (auto e = rules.expressoes.rbegin(); e != rules.expressoes.rend(); ++e, --ordem)
    connection->execute("INSERT INTO EXPRESOES" + suffix +
                        " (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (" + std::to_string(e->code) +
                        ", " + std::to_string(ordem) + ", " + quoted(e->nome) + ", " +
                        std::to_string(e->level) + ", " + quoted(e->campo) + ", " + quoted(e->formula) + ")");
  // COD of the totals is numbered the same way, 1 for the first total.
  int cod = static_cast<int>(rules.totais.size());
  for (auto t = rules.totais.rbegin(); t != rules.totais.rend(); ++t, --cod)
    connection->execute("INSERT INTO NFTOTALIZA" + suffix +
                        " (COD, NOME, CAMPOOS, CAMPOITEM1, CAMPOITEM2, CAMPOITEM3, CAMPOITEM4) VALUES (" +
                        std::to_string(cod) + ", " + quoted(t->nome) + ", " + quoted(t->campoOs) + ", " +
                        quoted(t->item1) + ", " + quoted(t->item2) + ", " + quoted(t->item3) + ", " +
                        quoted(t->item4) + ")");
}

void loadDemoRules(const testlib::TestDatabase& db) {
  // The path is relative to the test fixtures folder and reaches the configurator's fixtures.
  db.run(readFile(std::string(KESTRUM_FIXTURES) + "/../configurator/fixtures/demo_rules.sql"));
}

void loadViewerOrders(const testlib::TestDatabase& db) {
  db.run(readFile(std::string(KESTRUM_FIXTURES) + "/viewer_orders.sql"));
}

std::string table(configurator::RuleKind kind, const std::string& productName) {
  // Any kind other than Product adds the suffix: "GRUPOEXP" becomes "GRUPOEXPSERV".
  return kind == configurator::RuleKind::Product ? productName : productName + "SERV";
}

void fillSample(configurator::RuleSet& rules) {
  // The adjacent literals split "sem c\xF3" "digo" so that the 'd' is not read as another hex
  // digit of the escape.
  appendRows(rules.cdsDecisoes(), {{"1", "Venda D'\xE1gua", "I.QTD > 0 and\r\n  O.TIPO = 'X'", "1"},
                                   {"",
                                    "sem c\xF3"
                                    "digo",
                                    "", ""},
                                   {"9", "Nove", "O.A = 1\r\nor O.B = 2\r\n", "3"}});
  appendRows(rules.cdsTotais(),
             {{"", "Total ''", "VALORTOTAL", "VALOR", "", "IPI", ""}, {"2", "T2", "C", "A", "B", "C", "D"}});
  appendRows(rules.cdsFormItens(), {{"5", "Nome '1'", "2", "VALOR", "I.PRECO * I.QTD\r\n+ 0", "10"},
                                    {"", "vazio", "", "X", "1", ""},
                                    {"5",
                                     "\xC7"
                                     "a",
                                     "1", "TOTAL", "O.VALOR\r\n\r\n", "2"}});
  appendRows(
      rules.cdsSql(),
      {{"select * from os where codos = :cod\r\n -- it's", "select * from ositenspro\r\nwhere codos = :codOs",
        "update ositenspro set A = :A\r\n/*<LISTA>*/\r\n:A\r\n/*</LISTA>*/", "update os set B = ':B'"}});
  // cdsSQLEXP may return null; that dataset is then left empty.
  if (auto* exp = rules.cdsSQLEXP())
    appendRows(*exp, {{"select * from exp where cod = :cod", "select 2\r\nfrom rdb$database", "up item",
                       "up mestre"}});
}

}  // namespace testlib
