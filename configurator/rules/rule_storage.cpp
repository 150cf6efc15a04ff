// Storing the rule set in the host's rule tables and loading it back.

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "configurator/rules/rule_names.h"
#include "configurator/rules/rule_set.h"
#include "configurator/rules/storage_notices.h"
#include "configurator/rules/stored_rows_check.h"
#include "platform/text/blanks.h"
#include "support/query_helpers.h"

namespace configurator {

using platform::dataset::ClientDataSet;

namespace {

// An SQL string literal: single quotes around, each quote inside doubled; line breaks stay.
std::string Q(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The filter that the engine leaves on a dataset is switched off while the dataset is filled, so
// that every row takes the same place whatever the filter shows.
class UnfilteredWhileFilling {
 public:
  explicit UnfilteredWhileFilling(ClientDataSet& ds) : ds_(ds), filtered_(ds.filtered()) {
    if (filtered_) ds_.setFiltered(false);
  }
  ~UnfilteredWhileFilling() {
    if (!filtered_) return;
    try {
      ds_.setFiltered(true);
    } catch (...) {
      // The load's own error is the one to report.
    }
  }
  UnfilteredWhileFilling(const UnfilteredWhileFilling&) = delete;
  UnfilteredWhileFilling& operator=(const UnfilteredWhileFilling&) = delete;

 private:
  ClientDataSet& ds_;
  bool filtered_;
};

// Calls `add` on every row from the last one shown to the first, then leaves the dataset on its last
// row. A load puts each row before the one read before it, so rows that the server returns in the
// order they were inserted come back in the order shown now (a title-click sort included).
template <class Add>
void lastToFirst(ClientDataSet& ds, Add add) {
  if (!ds.active()) return;
  for (ds.last(); !ds.bof(); ds.prior()) add(ds.recNo());
  ds.last();
}

// A field's value as its INSERT writes it: a whole number as decimal text (0 for null), a text as
// a literal.
std::string literal(const ClientDataSet& ds, const ColumnField& c) {
  const platform::dataset::Field& field = ds.fieldByName(c.field);
  return c.use == ColumnUse::Number ? std::to_string(field.asInteger()) : Q(field.asString());
}

std::string insertOf(const InsertText& text, const std::string& table, const std::string& constants,
                     const ClientDataSet& ds, std::span<const ColumnField> columns) {
  std::string sql = std::string(text.into) + table + std::string(text.head) + constants;
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i == 0 ? "" : " , ") + literal(ds, columns[i]);
  return sql + std::string(text.end);
}

// Calls `at` on each cut text of the table whose row the dataset still holds, with the dataset on
// that row; then puts the current row back.
template <class At>
void onCutRows(ClientDataSet& ds, const std::string& table, std::vector<CutText>& cuts, At at) {
  std::unordered_map<std::uint64_t, std::vector<CutText*>> cutsOf;
  for (CutText& cut : cuts)
    if (cut.table == table) cutsOf[cut.rowId].push_back(&cut);
  if (cutsOf.empty()) return;
  const int current = ds.recNo();
  for (ds.first(); !ds.eof(); ds.next())
    if (auto found = cutsOf.find(ds.currentRowId()); found != cutsOf.end())
      for (CutText* cut : found->second) at(*cut);
  ds.setRecNo(current);
}

}  // namespace

std::array<GridTable, 3> RuleSet::gridTables() {
  const RuleTables& t = tablesOf(kind_);
  return {{{t.grupoExp, cdsDecisoes_, kDecisionColumns, kDecisionInsert},
           {t.totaliza, cdsTotais_, kTotalColumns, kTotalInsert},
           {t.expresoes, cdsFormItens_, kExpressionColumns, kExpressionInsert}}};
}

std::vector<RuleSet::StoreStatement> RuleSet::storeStatements() {
  const RuleTables& t = tablesOf(kind_);
  const std::string regras = t.regras;
  std::vector<StoreStatement> out;
  for (const char* table : {t.regras, t.grupoExp, t.expresoes, t.totaliza})
    out.push_back({table, std::string("DELETE FROM ") + table, ""});

  if (cdsSql_.active())
    out.push_back(
        {regras,
         insertOf(kTextsInsert, regras, "1 ,  " + Q(t.descricaoOs) + " , ", cdsSql_, kOrderTextColumns),
         "CODREGRA 1"});
  if (cdsSQLEXP_ && cdsSQLEXP_->active())
    out.push_back({regras,
                   insertOf(kTextsInsert, regras, "2 ,  " + Q(kDescricaoExpedicao) + " , ", *cdsSQLEXP_,
                            kExpeditionTextColumns),
                   "CODREGRA 2"});
  // The rows whose order counts carry their values as the server gives them back.
  for (const GridTable& g : gridTables())
    lastToFirst(g.rows, [&](int line) {
      out.push_back({g.name, insertOf(g.insert, g.name, "", g.rows, g.columns),
                     "linha " + std::to_string(line), line, valuesAsReadBack(g.rows, g.columns)});
    });
  return out;
}

void RuleSet::GravaRegrasBanco() {
  refuseStoring();
  const std::vector<StoreStatement> statements = storeStatements();
  try {
    connection_.startTransaction();
  } catch (const platform::db::DatabaseError& e) {
    throw RuleStorageError("", "", e.what());
  }
  // From here on the transaction is ours: any failure undoes all of it, and the orders kept with it.
  auto undo = [this] {
    serverOrders_.clear();
    try {
      if (connection_.inTransaction()) connection_.rollback();
    } catch (const platform::db::DatabaseError&) {
      // The failure that led here is the one to report.
    }
  };
  serverOrders_.clear();
  try {
    for (const StoreStatement& s : statements)
      if (!support::ExecutaSQL(connection_, s.sql))
        throw RuleStorageError(s.table, s.row, connection_.lastError());
    checkReadBack(statements);
    connection_.commit();
  } catch (const RuleStorageError&) {
    undo();
    throw;
  } catch (const platform::db::DatabaseError& e) {
    undo();
    throw RuleStorageError("", "", e.what());
  }
  takeAsUnchanged();
  loadedOrStored_ = true;
  textsCut_.clear();
}

std::string RuleSet::uneditedCutRows() {
  std::vector<CutText> cuts = textsCut_;
  std::vector<bool> unedited(cuts.size(), false);
  for (const GridTable& g : gridTables())
    onCutRows(g.rows, g.name, cuts, [&](CutText& cut) {
      // A text changed since is the person's.
      const ColumnField* column = findColumn(g.columns, cut.column);
      if (column == nullptr ||
          valueAsReadBack(g.rows.fieldByName(column->field).asString()) != valueAsReadBack(cut.kept))
        return;
      cut.line = g.rows.recNo();
      unedited[static_cast<std::size_t>(&cut - cuts.data())] = true;
    });
  // A row deleted since is not found.
  std::string list;
  for (std::size_t i = 0; i < cuts.size(); ++i)
    if (unedited[i]) list += describeCut(cuts[i]) + "\n";
  return list;
}

void RuleSet::ObtemRegrasBanco() {
  try {
    fillFromTables();
  } catch (...) {
    // Part of the rules may be in: what the datasets hold now was neither loaded nor typed.
    takeAsUnchanged();
    loadedOrStored_ = false;
    throw;
  }
  takeAsUnchanged();
  loadedOrStored_ = true;
}

void RuleSet::loadRow(ClientDataSet& ds, const platform::db::Query& query, const char* table,
                      std::span<const ColumnField> columns, bool noteCuts,
                      const std::function<void()>& beforePost) {
  ds.insert();
  std::vector<CutText> cuts;
  for (const ColumnField& c : columns) {
    const std::string text = query.fieldByName(c.column).asString();
    platform::dataset::Field& field = ds.fieldByName(c.field);
    field.setString(text);
    // Blanks at the end are all a host's fixed-length column adds; losing them loses nothing.
    const std::size_t length = platform::text::TrimEnd(text, platform::text::Blank::kSpace).size();
    if (noteCuts && field.size() > 0 && length > static_cast<std::size_t>(field.size()))
      cuts.push_back({table, "", std::string(c.column), length, static_cast<std::size_t>(field.size()),
                      c.use != ColumnUse::Label, 0, 0, field.asString()});
  }
  if (beforePost) beforePost();
  ds.post();
  if (cuts.empty()) return;
  const std::string row = rowNamed(columns, [&](std::size_t i) -> std::optional<std::string> {
    const platform::db::Field& field = query.fieldByName(columns[i].column);
    if (field.isNull()) return std::nullopt;
    return field.asString();
  });
  for (CutText& cut : cuts) {
    cut.row = row;
    cut.rowId = ds.currentRowId();
    textsCut_.push_back(std::move(cut));
  }
}

void RuleSet::fillFromTables() {
  const RuleTables& t = tablesOf(kind_);
  textsCut_.clear();
  cdsFormItens_.emptyDataSet();
  cdsSimuFormItens_.emptyDataSet();
  cdsTotais_.emptyDataSet();
  cdsDecisoes_.emptyDataSet();
  cdsSql_.emptyDataSet();
  if (cdsSQLEXP_) cdsSQLEXP_->emptyDataSet();

  // Only cdsSimuFormItens is ever filtered (by the engine); the others are guarded alike.
  std::vector<std::unique_ptr<UnfilteredWhileFilling>> unfiltered;
  for (ClientDataSet* ds :
       {&cdsFormItens_, &cdsSimuFormItens_, &cdsTotais_, &cdsDecisoes_, &cdsSql_, cdsSQLEXP_.get()})
    if (ds) unfiltered.push_back(std::make_unique<UnfilteredWhileFilling>(*ds));

  auto select = [this](const char* table) {
    return support::AbreConsulta(connection_, std::string("select * from ") + table + " ");
  };
  for (const GridTable& g : gridTables())
    for (auto query = select(g.name); !query->eof(); query->next()) {
      std::function<void()> beforePost;
      if (&g.rows == &cdsDecisoes_)
        beforePost = [&] {
          cdsDecisoes_.fieldByName("CodDecisao").setString(query->fieldByName("CODCALC").asString());
        };
      loadRow(g.rows, *query, g.name, g.columns, true, beforePost);
      // What the engine runs is taken from cdsFormItens before each calculation.
      if (&g.rows == &cdsFormItens_) loadRow(cdsSimuFormItens_, *query, g.name, g.columns, false);
    }
  for (auto query = select(t.regras); !query->eof(); query->next()) {
    const std::int64_t codRegra = query->fieldByName("CODREGRA").asInteger();
    if (codRegra == 1)
      loadRow(cdsSql_, *query, t.regras, kOrderTextColumns);
    else if (codRegra == 2 && cdsSQLEXP_)
      loadRow(*cdsSQLEXP_, *query, t.regras, kExpeditionTextColumns);
  }
  for (const GridTable& g : gridTables())
    onCutRows(g.rows, g.name, textsCut_, [&](CutText& cut) { cut.line = g.rows.recNo(); });
}

}  // namespace configurator
