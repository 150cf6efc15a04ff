/*
 * Reads rows from datasets and queries into string vectors, one per row with fields by position,
 * and appends such rows to datasets, so tests can compare whole tables with one equality.
 * fillSample loads a RuleSet's tables through appendRows.
 */
#include "tests/configurator/rules/rule_test_data.h"

#include <algorithm>

namespace configurator::testing {

// Walks from first to eof, so the cursor is left at eof afterwards, and fields are read by index
// from 0 to fieldCount.
Rows rowsOf(platform::dataset::ClientDataSet& ds) {
  Rows rows;
  for (ds.first(); !ds.eof(); ds.next()) {
    rows.emplace_back();
    for (int i = 0; i < ds.fieldCount(); ++i) rows.back().push_back(ds.field(i).asString());
  }
  return rows;
}

// Each row is appended and posted on its own, and only the first row.size() fields are set, so a
// shorter row leaves the later fields as append made them.
void appendRows(platform::dataset::ClientDataSet& ds, const Rows& rows) {
  for (const auto& row : rows) {
    ds.append();
    for (std::size_t i = 0; i < row.size(); ++i) ds.field(static_cast<int>(i)).setString(row[i]);
    ds.post();
  }
}

// The query is opened from the text alone, with no parameters, and read the same way rowsOf reads
// a dataset.
Rows serverRows(platform::db::Connection& connection, const std::string& sql) {
  Rows rows;
  for (auto query = connection.openQuery(sql); !query->eof(); query->next()) {
    rows.emplace_back();
    for (int i = 0; i < query->fieldCount(); ++i) rows.back().push_back(query->field(i).asString());
  }
  return rows;
}

Rows reversed(Rows rows) {
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// The comparison is lexicographic over whole rows, so {"A","2"} comes before {"B","1"}, and ties
// on the first field go to the next.
Rows sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Only RuleKind::Product keeps the name unchanged; every other kind gets the suffix.
std::string table(RuleKind kind, const std::string& productName) {
  return kind == RuleKind::Product ? productName : productName + "SERV";
}

// The four tables are filled in order; cdsSQLEXP is filled only when it returns a dataset.
void fillSample(RuleSet& rules) {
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
  if (auto* exp = rules.cdsSQLEXP())
    appendRows(*exp, {{"select * from exp where cod = :cod", "select 2\r\nfrom rdb$database", "up item",
                       "up mestre"}});
}

}  // namespace configurator::testing
