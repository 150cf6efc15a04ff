// Storing the rule set in the host's rule tables and loading it back.

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "configurator/rules/rule_names.h"
#include "configurator/rules/rule_set.h"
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

std::string Q(const ClientDataSet& ds, const char* field) {
  return Q(ds.fieldByName(field).asString());
}

// An integer field as decimal text, 0 for null.
std::string N(const ClientDataSet& ds, const char* field) {
  return std::to_string(ds.fieldByName(field).asInteger());
}

// Inserts one row before the current one with fields taken, as text, from the query's columns.
void insertRow(ClientDataSet& ds, const platform::db::Query& query,
               std::initializer_list<std::pair<const char*, const char*>> fieldFromColumn) {
  ds.insert();
  for (auto [field, column] : fieldFromColumn)
    ds.fieldByName(field).setString(query.fieldByName(column).asString());
  ds.post();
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
  for (ds.last(); !ds.bof(); ds.prior()) add("linha " + std::to_string(ds.recNo()));
  ds.last();
}

// The columns of a table whose row order counts, each with the field it is stored from.
struct StoredColumn {
  const char* column;
  const char* field;
  bool whole;  // a whole number
};
using StoredColumns = std::vector<StoredColumn>;
const StoredColumns kDecisionColumns = {
    {"CODCALC", "CodCalc", true}, {"DESCRICAO", "Descricao", false}, {"DECISAO", "Regras", false}};
const StoredColumns kTotalColumns = {{"COD", "CodCalc", true},
                                     {"NOME", "Nome", false},
                                     {"CAMPOOS", "CampoOs", false},
                                     {"CAMPOITEM1", "CampoItem1", false},
                                     {"CAMPOITEM2", "CampoItem2", false},
                                     {"CAMPOITEM3", "CampoItem3", false},
                                     {"CAMPOITEM4", "CampoItem4", false}};
const StoredColumns kExpressionColumns = {{"CODCALC", "CodCalc", true}, {"ORDEM", "Ordem", true},
                                          {"NOME", "Nome", false},      {"OSITEN", "Os_item", true},
                                          {"CAMPO", "Campo", false},    {"FORMULA", "Formula", false}};

// A text as the check compares it: a host's fixed-length column gives it back padded with blanks.
std::string compared(std::string_view text) {
  return std::string(platform::text::TrimEnd(text, platform::text::Blank::kSpace));
}

std::vector<std::string> valuesOf(const ClientDataSet& ds, const StoredColumns& columns) {
  std::vector<std::string> values;
  for (const StoredColumn& c : columns)
    values.push_back(c.whole ? N(ds, c.field) : compared(ds.fieldByName(c.field).asString()));
  return values;
}

// The rows of a table in the order the server returns them, as valuesOf gives them.
std::vector<std::vector<std::string>> rowsReadBack(platform::db::Connection& connection,
                                                   const std::string& table, const StoredColumns& columns) {
  std::string select;
  for (const StoredColumn& c : columns) select += (select.empty() ? "select " : ", ") + std::string(c.column);
  std::vector<std::vector<std::string>> rows;
  for (auto query = support::AbreConsulta(connection, select + " from " + table); !query->eof();
       query->next()) {
    rows.emplace_back();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto& field = query->field(static_cast<int>(i));
      rows.back().push_back(columns[i].whole ? std::to_string(field.asInteger())
                                             : compared(field.asString()));
    }
  }
  return rows;
}

}  // namespace

std::vector<RuleSet::StoreStatement> RuleSet::storeStatements() {
  const RuleTables& t = tablesOf(kind_);
  const std::string regras = t.regras, grupoExp = t.grupoExp, expresoes = t.expresoes, totaliza = t.totaliza;
  std::vector<StoreStatement> out;
  for (const std::string& table : {regras, grupoExp, expresoes, totaliza})
    out.push_back({table, "DELETE FROM " + table, ""});

  const std::string insertRegras =
      " INSERT INTO " + regras +
      " ( CODREGRA , DESCRICAO , SQLMESTRE , SQLITENS , SQLUPMESTRE , SQLUPITENS ) VALUES (   ";
  if (cdsSql_.active()) {
    out.push_back({regras,
                   insertRegras + "1 ,  " + Q(t.descricaoOs) + " , " + Q(cdsSql_, "cmdMestre") + " , " +
                       Q(cdsSql_, "cmdItem") + " , " + Q(cdsSql_, "cmdUpMestre") + " , " +
                       Q(cdsSql_, "cmdUpItem") + " ) ",
                   "CODREGRA 1"});
  }
  if (cdsSQLEXP_ && cdsSQLEXP_->active()) {
    const ClientDataSet& exp = *cdsSQLEXP_;
    out.push_back({regras,
                   insertRegras + "2 ,  " + Q(kDescricaoExpedicao) + " , " + Q(exp, "Mestre") + " , " +
                       Q(exp, "Item") + " , " + Q(exp, "cmdUpMestre") + " , " + Q(exp, "cmdUpItem") + " ) ",
                   "CODREGRA 2"});
  }
  lastToFirst(cdsDecisoes_, [&](std::string row) {
    const ClientDataSet& ds = cdsDecisoes_;
    out.push_back({grupoExp,
                   " INSERT INTO " + grupoExp +
                       " ( CODREGRA , CODCALC , DESCRICAO , DECISAO ) VALUES (  1 , " + N(ds, "CodCalc") +
                       " , " + Q(ds, "Descricao") + " , " + Q(ds, "Regras") + " ) ",
                   std::move(row), valuesOf(ds, kDecisionColumns)});
  });
  lastToFirst(cdsTotais_, [&](std::string row) {
    const ClientDataSet& ds = cdsTotais_;
    out.push_back(
        {totaliza,
         " insert into " + totaliza +
             " (COD, NOME , CAMPOOS , CAMPOITEM1 , CAMPOITEM2 , CAMPOITEM3 , CAMPOITEM4 ) VALUES ( " +
             N(ds, "CodCalc") + " , " + Q(ds, "Nome") + " , " + Q(ds, "CampoOs") + " , " +
             Q(ds, "CampoItem1") + " , " + Q(ds, "CampoItem2") + " , " + Q(ds, "CampoItem3") + " , " +
             Q(ds, "CampoItem4") + " " + " ) ",
         std::move(row), valuesOf(ds, kTotalColumns)});
  });
  lastToFirst(cdsFormItens_, [&](std::string row) {
    const ClientDataSet& ds = cdsFormItens_;
    out.push_back({expresoes,
                   " insert into " + expresoes +
                       " (CODCALC , ORDEM , NOME , OSITEN , CAMPO , FORMULA ) values ( " + N(ds, "CodCalc") +
                       " , " + N(ds, "Ordem") + " , " + Q(ds, "Nome") + " , " + N(ds, "Os_item") + " , " +
                       Q(ds, "Campo") + " , " + Q(ds, "Formula") + " ) ",
                   std::move(row), valuesOf(ds, kExpressionColumns)});
  });
  return out;
}

void RuleSet::GravaRegrasBanco() {
  refuseStoringNothing();
  // What the window shows is what is stored, the texts being typed included.
  postPendingEdits();
  const std::vector<StoreStatement> statements = storeStatements();
  try {
    connection_.startTransaction();
  } catch (const platform::db::DatabaseError& e) {
    throw RuleStorageError("", "", e.what());
  }
  // From here on the transaction is ours: any failure undoes all of it.
  auto fail = [this](const std::string& table, const std::string& row, const std::string& message) {
    try {
      if (connection_.inTransaction()) connection_.rollback();
    } catch (const platform::db::DatabaseError&) {
      // The statement's error is the one to report.
    }
    throw RuleStorageError(table, row, message);
  };
  for (const StoreStatement& s : statements) {
    if (!support::ExecutaSQL(connection_, s.sql)) fail(s.table, s.row, connection_.lastError());
  }
  // A row goes where the server finds room, which may lie before rows inserted earlier in this
  // transaction (room freed after an earlier store): the server would then return the rows, and a
  // load show them, in another order. Written again, they take other room, since rows deleted in
  // this transaction keep theirs until it ends; a round or two is enough.
  const RuleTables& t = tablesOf(kind_);
  const std::pair<std::string, const StoredColumns*> ordered[] = {
      {t.grupoExp, &kDecisionColumns}, {t.totaliza, &kTotalColumns}, {t.expresoes, &kExpressionColumns}};
  for (const auto& [table, columns] : ordered) {
    std::vector<std::vector<std::string>> wanted;
    for (const StoreStatement& s : statements)
      if (s.table == table && !s.values.empty()) wanted.push_back(s.values);
    for (int round = 0;; ++round) {
      std::vector<std::vector<std::string>> read;
      try {
        read = rowsReadBack(connection_, table, *columns);
      } catch (const std::exception& e) {
        fail(table, "", e.what());
      }
      if (read == wanted) break;
      if (round == 8)
        fail(table, "",
             "o servidor n\xE3o devolve as linhas na ordem em que foram gravadas, e uma carga as mostraria "
             "em outra ordem");
      if (!support::ExecutaSQL(connection_, "DELETE FROM " + table)) fail(table, "", connection_.lastError());
      for (const StoreStatement& s : statements)
        if (s.table == table && !s.values.empty() && !support::ExecutaSQL(connection_, s.sql))
          fail(s.table, s.row, connection_.lastError());
    }
  }
  try {
    connection_.commit();
  } catch (const platform::db::DatabaseError& e) {
    fail("", "", e.what());
  }
  takeAsUnchanged();
  loadedOrStored_ = true;
  importedNotStored_ = false;
}

void RuleSet::ObtemRegrasBanco() {
  importedNotStored_ = false;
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

void RuleSet::fillFromTables() {
  const RuleTables& t = tablesOf(kind_);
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

  {
    auto query = support::AbreConsulta(connection_, std::string("select * from ") + t.expresoes + " ");
    for (; !query->eof(); query->next()) {
      for (ClientDataSet* ds : {&cdsFormItens_, &cdsSimuFormItens_}) {
        insertRow(*ds, *query,
                  {{"CodCalc", "CODCALC"},
                   {"Ordem", "ORDEM"},
                   {"Nome", "NOME"},
                   {"Os_item", "OSITEN"},
                   {"Campo", "CAMPO"},
                   {"Formula", "FORMULA"}});
      }
    }
  }
  {
    auto query = support::AbreConsulta(connection_, std::string("select * from ") + t.totaliza + " ");
    for (; !query->eof(); query->next()) {
      insertRow(cdsTotais_, *query,
                {{"CodCalc", "COD"},
                 {"Nome", "NOME"},
                 {"CampoOs", "CAMPOOS"},
                 {"CampoItem1", "CAMPOITEM1"},
                 {"CampoItem2", "CAMPOITEM2"},
                 {"CampoItem3", "CAMPOITEM3"},
                 {"CampoItem4", "CAMPOITEM4"}});
    }
  }
  {
    auto query = support::AbreConsulta(connection_, std::string("select * from ") + t.grupoExp + " ");
    for (; !query->eof(); query->next()) {
      insertRow(cdsDecisoes_, *query,
                {{"CodDecisao", "CODCALC"},
                 {"Descricao", "DESCRICAO"},
                 {"Regras", "DECISAO"},
                 {"CodCalc", "CODCALC"}});
    }
  }
  {
    auto query = support::AbreConsulta(connection_, std::string("select * from ") + t.regras + " ");
    for (; !query->eof(); query->next()) {
      const std::int64_t codRegra = query->fieldByName("CODREGRA").asInteger();
      if (codRegra == 1) {
        insertRow(cdsSql_, *query,
                  {{"cmdMestre", "SQLMESTRE"},
                   {"cmdItem", "SQLITENS"},
                   {"cmdUpItem", "SQLUPITENS"},
                   {"cmdUpMestre", "SQLUPMESTRE"}});
      } else if (codRegra == 2 && cdsSQLEXP_) {
        insertRow(*cdsSQLEXP_, *query,
                  {{"Mestre", "SQLMESTRE"},
                   {"Item", "SQLITENS"},
                   {"cmdUpItem", "SQLUPITENS"},
                   {"cmdUpMestre", "SQLUPMESTRE"}});
      }
    }
  }
}

}  // namespace configurator
