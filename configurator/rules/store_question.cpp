// What "Grava" decides before it replaces the rule tables: what it refuses, and what it asks.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "configurator/rules/rule_names.h"
#include "configurator/rules/rule_set.h"
#include "configurator/rules/rule_table_map.h"
#include "platform/text/blanks.h"
#include "platform/ui/grid_columns.h"
#include "support/query_helpers.h"

namespace configurator {

using platform::dataset::ClientDataSet;

namespace {

bool blank(std::string_view text) {
  return platform::text::Trim(text, platform::text::Blank::kSourceText).empty();
}

// The pending new row holds nothing but blanks (nulls read as empty).
bool blankNewRow(const ClientDataSet& ds) {
  if (ds.state() != ClientDataSet::State::Insert) return false;
  for (int f = 0; f < ds.fieldCount(); ++f)
    if (!blank(ds.field(f).asString())) return false;
  return true;
}

bool holdsContent(const ClientDataSet& ds) {
  for (int row = 0; row < ds.rowCount(); ++row)
    for (int f = 0; f < ds.fieldCount(); ++f)
      if (!blank(ds.textAt(row, f))) return true;
  return false;
}

// A SQL text of the window, by the column of the texts' table that stores it.
struct SqlText {
  int codRegra;  // 1: the order's texts (cdsSql); 2: the expedition's (cdsSQLEXP)
  const char* column;
  const char* named;    // as the window shows it
  const char* without;  // a select text: what cannot be done without it; an update text: null
};

// The rule lists as the question names them.
constexpr const char* kDecisionsWord =
    "decis\xF5"
    "es";
constexpr const char* kExpressionsWord =
    "express\xF5"
    "es";

constexpr SqlText kSqlTexts[] = {
    {1, "SQLMESTRE", "o texto \"SQL Mestre\"", "nenhuma venda pode ser calculada"},
    {1, "SQLITENS", "o texto \"SQL Itens\"", "nenhuma venda pode ser calculada"},
    {1, "SQLUPMESTRE", "o texto \"Update para a Venda\" (aba \"SQL Mestre\")", nullptr},
    {1, "SQLUPITENS", "o texto \"Update para os Itens\" (aba \"SQL Mestre\")", nullptr},
    {2, "SQLMESTRE", "o texto \"SQL Mestre EXP\"", "nenhuma expedi\xE7\xE3o pode ser calculada"},
    {2, "SQLITENS", "o texto \"SQL Itens EXP\"", "nenhuma expedi\xE7\xE3o pode ser calculada"},
    {2, "SQLUPMESTRE", "o texto \"Update para a Expedi\xE7\xE3o\" (aba \"SQL Mestre EXP\")", nullptr},
    {2, "SQLUPITENS", "o texto \"Update para os Itens\" (aba \"SQL Mestre EXP\")", nullptr},
};

// The texts' columns of the window's dataset of that kind, each with its field.
constexpr std::span<const ColumnField> columnsOf(int codRegra) {
  return codRegra == 1 ? std::span<const ColumnField>(kOrderTextColumns) : kExpeditionTextColumns;
}
static_assert(std::ranges::all_of(kSqlTexts, [](const SqlText& s) {
  return std::ranges::count(columnsOf(s.codRegra), std::string_view(s.column), &ColumnField::column) == 1;
}));

// The window's field that holds the text.
std::string_view fieldOf(const SqlText& s) {
  return findColumn(columnsOf(s.codRegra), s.column)->field;
}

// What the rule tables hold now.
struct Stored {
  std::int64_t decisions = 0, expressions = 0, totals = 0, textRows = 0;
  std::string text[std::size(kSqlTexts)];  // as the next load takes them: the last row of their kind
  bool any() const { return decisions + expressions + totals + textRows > 0; }
};

std::int64_t rowsOf(platform::db::Connection& connection, const std::string& table) {
  return support::AbreConsulta(connection, "select count(*) from " + table)->field(0).asInteger();
}

Stored readStored(platform::db::Connection& connection, RuleKind kind) {
  const RuleTables& t = tablesOf(kind);
  Stored stored;
  stored.decisions = rowsOf(connection, t.grupoExp);
  stored.expressions = rowsOf(connection, t.expresoes);
  stored.totals = rowsOf(connection, t.totaliza);
  for (auto query = support::AbreConsulta(connection, std::string("select * from ") + t.regras);
       !query->eof(); query->next()) {
    ++stored.textRows;
    const std::int64_t codRegra = query->fieldByName("CODREGRA").asInteger();
    for (std::size_t i = 0; i < std::size(kSqlTexts); ++i)
      if (kSqlTexts[i].codRegra == codRegra)
        stored.text[i] = query->fieldByName(kSqlTexts[i].column).asString();
  }
  return stored;
}

// The SQL texts of the window: the current row of each kind's dataset (null: no such kind).
class WindowTexts {
 public:
  WindowTexts(const ClientDataSet& order, const ClientDataSet* expedition)
      : of_{nullptr, &order, expedition} {}

  bool has(const SqlText& s) const { return of_[s.codRegra] != nullptr; }
  // The text that storing writes (empty when the dataset has no row) holds only blanks.
  bool blankAt(const SqlText& s) const {
    const ClientDataSet* ds = of_[s.codRegra];
    return ds == nullptr || !ds->active() || blank(ds->fieldByName(fieldOf(s)).asString());
  }
  bool blankSelect() const {
    for (const SqlText& s : kSqlTexts)
      if (s.without != nullptr && has(s) && blankAt(s)) return true;
    return false;
  }

 private:
  const ClientDataSet* of_[3];
};

// A line for each stored text that storing would leave empty: only the select texts, or every one.
std::string emptiedTexts(const Stored& stored, const WindowTexts& window, bool everyText) {
  std::string lines;
  for (std::size_t i = 0; i < std::size(kSqlTexts); ++i) {
    const SqlText& s = kSqlTexts[i];
    if (!window.has(s) || (!everyText && s.without == nullptr)) continue;
    if (blank(stored.text[i]) || !window.blankAt(s)) continue;
    lines += "\r\n- " + std::string(s.named) + " ficar\xE1 vazio";
    if (s.without != nullptr) lines += " (sem ele " + std::string(s.without) + ")";
  }
  return lines;
}

// The grid's sort by a title, as a paragraph of the question; empty when it shows the rows as
// they are (or has too few for an order).
std::string sortedGrid(const RuleSet::ShownGrid& grid) {
  const ClientDataSet* ds = grid.columns.dataSet();
  if (ds == nullptr || !ds->active() || ds->indexName().empty() || ds->rowCount() < 2) return {};
  for (const platform::dataset::IndexDef& index : ds->indexDefs()) {
    if (index.name != ds->indexName()) continue;
    std::string title = index.fields;
    for (const platform::ui::GridColumn& column : grid.columns.columns())
      if (column.fieldName == index.fields) {
        title = column.caption();
        break;
      }
    return "A grade \"" + std::string(grid.name) + "\" est\xE1 ordenada pela coluna \"" + title + "\" (" +
           (index.descending ? "decrescente" : "crescente") +
           "): as linhas ser\xE3o gravadas nessa ordem, e \xE9 nessa ordem que os c\xE1lculos as usar\xE3o.";
  }
  return {};
}

}  // namespace

void RuleSet::refuseStoring() {
  // The tables are replaced whole: a rule set that is not all there would wipe what it lacks.
  for (const ClientDataSet* ds : ruleDataSets())
    if (!ds->active())
      throw RuleStoreRefused("Nada foi gravado: o conjunto " + ds->name() + " est\xE1 fechado");
  // A row started by a key that left nothing (erased, refused by a number column) is no row.
  for (ClientDataSet* ds : {&cdsDecisoes_, &cdsTotais_, &cdsFormItens_, &cdsSql_, cdsSQLEXP_.get()})
    if (ds != nullptr && blankNewRow(*ds)) ds->cancel();
  // Rows that a failed load left are not typed.
  auto typed = [this] {
    return edited() &&
           std::ranges::any_of(ruleDataSets(), [](const ClientDataSet* ds) { return holdsContent(*ds); });
  };
  if (!loadedOrStored_ && !typed())
    throw RuleStoreRefused(
        "Nada foi gravado: nenhuma regra foi obtida do banco de dados, importada ou digitada nesta janela");
  // What the window shows is what is stored, the texts being typed included.
  postPendingEdits();
  if (const std::string cut = uneditedCutRows(); !cut.empty())
    throw RuleStoreRefused(
        "Nada foi gravado: estas linhas t\xEAm um texto que foi cortado ao obter as regras do banco de "
        "dados, por ser maior que o campo, e gravadas assim perderiam o resto dele. Edite cada uma antes "
        "de gravar:\n\n" +
        cut);
}

bool RuleSet::askBeforeStoring(const std::vector<ShownGrid>& grids) {
  refuseStoring();
  std::vector<std::string> paragraphs;
  const WindowTexts window(cdsSql_, cdsSQLEXP_.get());
  // A rule set that came from nowhere replaces whatever is stored; a select text left blank
  // empties a stored one in any rule set.
  if (!loadedOrStored_ || window.blankSelect()) {
    const Stored stored = readStored(connection_, kind_);
    if (!loadedOrStored_ && stored.any()) {
      const struct {
        const char* what;
        std::int64_t stored;
        int shown;
      } counts[] = {{kDecisionsWord, stored.decisions, cdsDecisoes_.rowCount()},
                    {kExpressionsWord, stored.expressions, cdsFormItens_.rowCount()},
                    {"totalizadores", stored.totals, cdsTotais_.rowCount()}};
      std::string lines;
      for (const auto& c : counts)
        lines += "\r\n- " + std::string(c.what) + ": " + std::to_string(c.stored) + " no banco de dados, " +
                 std::to_string(c.shown) + " nesta janela";
      paragraphs.push_back(
          "As regras desta janela n\xE3o foram obtidas do banco de dados, importadas nem gravadas nela, e "
          "substituir\xE3o as que est\xE3o gravadas:" +
          lines + emptiedTexts(stored, window, true));
    } else if (std::string lines = emptiedTexts(stored, window, false); !lines.empty()) {
      paragraphs.push_back("Gravar substituir\xE1 no banco de dados:" + lines);
    }
  }
  for (const ShownGrid& grid : grids)
    if (std::string sorted = sortedGrid(grid); !sorted.empty()) paragraphs.push_back(std::move(sorted));
  if (paragraphs.empty()) return true;
  std::string text;
  for (const std::string& p : paragraphs) text += p + "\r\n\r\n";
  return prompts_->confirm({.caption = "Confirma\xE7\xE3o",
                            .text = text + "Deseja gravar assim mesmo?",
                            .icon = platform::ui::Icon::Warning,
                            .buttons = platform::ui::Buttons::YesNo,
                            .defaultAnswer = platform::ui::Answer::No});
}

}  // namespace configurator
