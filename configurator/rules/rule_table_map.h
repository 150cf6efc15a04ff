#pragma once
// The rule tables' columns, each with the dataset field it is stored from and loaded into. The
// store's INSERT statements, its read-back and the load all take their columns from here. The
// INSERT texts keep the spelling hosts know, byte for byte; their column lists are checked against
// these tables when the program is compiled.

#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/dataset/client_dataset.h"
#include "platform/text/blanks.h"

namespace configurator {

enum class ColumnUse {
  Number,  // a whole number, written unquoted
  Text,    // a text the rules run: a condition, a formula, a field name, an SQL text
  Label,   // a text that only names its row
};

struct ColumnField {
  std::string_view column;
  std::string_view field;
  ColumnUse use;
  bool namesRow = false;  // shown where a message names the row
};

inline constexpr ColumnField kDecisionColumns[] = {{"CODCALC", "CodCalc", ColumnUse::Number, true},
                                                   {"DESCRICAO", "Descricao", ColumnUse::Label, true},
                                                   {"DECISAO", "Regras", ColumnUse::Text}};
inline constexpr ColumnField kTotalColumns[] = {
    {"COD", "CodCalc", ColumnUse::Number, true},   {"NOME", "Nome", ColumnUse::Label, true},
    {"CAMPOOS", "CampoOs", ColumnUse::Text},       {"CAMPOITEM1", "CampoItem1", ColumnUse::Text},
    {"CAMPOITEM2", "CampoItem2", ColumnUse::Text}, {"CAMPOITEM3", "CampoItem3", ColumnUse::Text},
    {"CAMPOITEM4", "CampoItem4", ColumnUse::Text}};
inline constexpr ColumnField kExpressionColumns[] = {{"CODCALC", "CodCalc", ColumnUse::Number, true},
                                                     {"ORDEM", "Ordem", ColumnUse::Number, true},
                                                     {"NOME", "Nome", ColumnUse::Label, true},
                                                     {"OSITEN", "Os_item", ColumnUse::Number},
                                                     {"CAMPO", "Campo", ColumnUse::Text},
                                                     {"FORMULA", "Formula", ColumnUse::Text}};
// The four SQL texts, of an order (cdsSql) and of an expedition (cdsSQLEXP).
inline constexpr ColumnField kOrderTextColumns[] = {{"SQLMESTRE", "cmdMestre", ColumnUse::Text},
                                                    {"SQLITENS", "cmdItem", ColumnUse::Text},
                                                    {"SQLUPMESTRE", "cmdUpMestre", ColumnUse::Text},
                                                    {"SQLUPITENS", "cmdUpItem", ColumnUse::Text}};
inline constexpr ColumnField kExpeditionTextColumns[] = {{"SQLMESTRE", "Mestre", ColumnUse::Text},
                                                         {"SQLITENS", "Item", ColumnUse::Text},
                                                         {"SQLUPMESTRE", "cmdUpMestre", ColumnUse::Text},
                                                         {"SQLUPITENS", "cmdUpItem", ColumnUse::Text}};

// The column of that name, or null.
constexpr const ColumnField* findColumn(std::span<const ColumnField> columns, std::string_view name) {
  for (const ColumnField& c : columns)
    if (c.column == name) return &c;
  return nullptr;
}

// One table's INSERT statement: `into`, the table's name, `head`, the values of its columns in turn
// joined by " , ", then `end`. The head holds the column list and, after "VALUES (", the constant
// values that come before the fields' (those of NFREGRAS are added by the store).
struct InsertText {
  std::string_view into;
  std::string_view head;
  std::string_view end;
};

inline constexpr InsertText kDecisionInsert{
    " INSERT INTO ", " ( CODREGRA , CODCALC , DESCRICAO , DECISAO ) VALUES (  1 , ", " ) "};
inline constexpr InsertText kTotalInsert{
    " insert into ", " (COD, NOME , CAMPOOS , CAMPOITEM1 , CAMPOITEM2 , CAMPOITEM3 , CAMPOITEM4 ) VALUES ( ",
    "  ) "};
inline constexpr InsertText kExpressionInsert{
    " insert into ", " (CODCALC , ORDEM , NOME , OSITEN , CAMPO , FORMULA ) values ( ", " ) "};
inline constexpr InsertText kTextsInsert{
    " INSERT INTO ",
    " ( CODREGRA , DESCRICAO , SQLMESTRE , SQLITENS , SQLUPMESTRE , SQLUPITENS ) VALUES (   ", " ) "};

// Whether the column list of an INSERT head names the leading constant columns, then the columns
// of the table, in that order and nothing else.
constexpr bool listsColumns(std::string_view head, std::initializer_list<std::string_view> leading,
                            std::span<const ColumnField> columns) {
  const std::size_t open = head.find('('), close = head.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  std::string_view list = head.substr(open + 1, close - open - 1);
  const std::size_t count = leading.size() + columns.size();
  for (std::size_t n = 0;; ++n) {
    const std::size_t comma = list.find(',');
    const std::string_view name = platform::text::Trim(list.substr(0, comma), platform::text::Blank::kSpace);
    if (n >= count || name != (n < leading.size() ? leading.begin()[n] : columns[n - leading.size()].column))
      return false;
    if (comma == std::string_view::npos) return n + 1 == count;
    list.remove_prefix(comma + 1);
  }
}

// A rule table whose rows are those of an editor's grid, in the order the grid shows them: its
// name, the dataset its rows are stored from and loaded into, its columns and its INSERT statement.
struct GridTable {
  const char* name;
  platform::dataset::ClientDataSet& rows;
  std::span<const ColumnField> columns;
  const InsertText& insert;
};

static_assert(listsColumns(kDecisionInsert.head, {"CODREGRA"}, kDecisionColumns));
static_assert(listsColumns(kTotalInsert.head, {}, kTotalColumns));
static_assert(listsColumns(kExpressionInsert.head, {}, kExpressionColumns));
static_assert(listsColumns(kTextsInsert.head, {"CODREGRA", "DESCRICAO"}, kOrderTextColumns));
static_assert(listsColumns(kTextsInsert.head, {"CODREGRA", "DESCRICAO"}, kExpeditionTextColumns));
// The check itself tells a list that differs.
static_assert(!listsColumns(" (A , B ) VALUES ( ", {}, kTotalColumns));
static_assert(!listsColumns(" (COD, NOME ) VALUES ( ", {}, kTotalColumns));

}  // namespace configurator
