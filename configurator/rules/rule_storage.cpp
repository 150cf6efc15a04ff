// Storing the rule set in the host's rule tables and loading it back.

#include <initializer_list>
#include <memory>
#include <utility>

#include "configurator/rules/rule_names.h"
#include "configurator/rules/rule_set.h"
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

}  // namespace

std::vector<RuleSet::StoreStatement> RuleSet::storeStatements() {
  const RuleTables& t = tablesOf(kind_);
  const std::string regras = t.regras, grupoExp = t.grupoExp, expresoes = t.expresoes, totaliza = t.totaliza;
  std::vector<StoreStatement> out;
  for (const std::string& table : {regras, grupoExp, expresoes, totaliza})
    out.push_back({table, "DELETE FROM " + table});

  const std::string insertRegras =
      " INSERT INTO " + regras +
      " ( CODREGRA , DESCRICAO , SQLMESTRE , SQLITENS , SQLUPMESTRE , SQLUPITENS ) VALUES (   ";
  if (cdsSql_.active()) {
    out.push_back({regras, insertRegras + "1 ,  " + Q(t.descricaoOs) + " , " + Q(cdsSql_, "cmdMestre") +
                               " , " + Q(cdsSql_, "cmdItem") + " , " + Q(cdsSql_, "cmdUpMestre") + " , " +
                               Q(cdsSql_, "cmdUpItem") + " ) "});
  }
  if (cdsSQLEXP_ && cdsSQLEXP_->active()) {
    const ClientDataSet& exp = *cdsSQLEXP_;
    out.push_back({regras, insertRegras + "2 ,  " + Q(kDescricaoExpedicao) + " , " + Q(exp, "Mestre") +
                               " , " + Q(exp, "Item") + " , " + Q(exp, "cmdUpMestre") + " , " +
                               Q(exp, "cmdUpItem") + " ) "});
  }
  if (cdsDecisoes_.active()) {
    for (cdsDecisoes_.first(); !cdsDecisoes_.eof(); cdsDecisoes_.next()) {
      out.push_back({grupoExp, " INSERT INTO " + grupoExp +
                                   " ( CODREGRA , CODCALC , DESCRICAO , DECISAO ) VALUES (  1 , " +
                                   N(cdsDecisoes_, "CodCalc") + " , " + Q(cdsDecisoes_, "Descricao") + " , " +
                                   Q(cdsDecisoes_, "Regras") + " ) "});
    }
  }
  if (cdsTotais_.active()) {
    const ClientDataSet& ds = cdsTotais_;
    for (cdsTotais_.first(); !cdsTotais_.eof(); cdsTotais_.next()) {
      out.push_back(
          {totaliza,
           " insert into " + totaliza +
               " (COD, NOME , CAMPOOS , CAMPOITEM1 , CAMPOITEM2 , CAMPOITEM3 , CAMPOITEM4 ) VALUES ( " +
               N(ds, "CodCalc") + " , " + Q(ds, "Nome") + " , " + Q(ds, "CampoOs") + " , " +
               Q(ds, "CampoItem1") + " , " + Q(ds, "CampoItem2") + " , " + Q(ds, "CampoItem3") + " , " +
               Q(ds, "CampoItem4") + " " + " ) "});
    }
  }
  if (cdsFormItens_.active()) {
    const ClientDataSet& ds = cdsFormItens_;
    for (cdsFormItens_.first(); !cdsFormItens_.eof(); cdsFormItens_.next()) {
      out.push_back({expresoes, " insert into " + expresoes +
                                    " (CODCALC , ORDEM , NOME , OSITEN , CAMPO , FORMULA ) values ( " +
                                    N(ds, "CodCalc") + " , " + N(ds, "Ordem") + " , " + Q(ds, "Nome") +
                                    " , " + N(ds, "Os_item") + " , " + Q(ds, "Campo") + " , " +
                                    Q(ds, "Formula") + " ) "});
    }
  }
  return out;
}

void RuleSet::GravaRegrasBanco() {
  const std::vector<StoreStatement> statements = storeStatements();
  try {
    connection_.startTransaction();
  } catch (const platform::db::DatabaseError& e) {
    throw RuleStorageError("", e.what());
  }
  // From here on the transaction is ours: any failure undoes all of it.
  auto fail = [this](const std::string& table, const std::string& message) {
    try {
      if (connection_.inTransaction()) connection_.rollback();
    } catch (const platform::db::DatabaseError&) {
      // The statement's error is the one to report.
    }
    throw RuleStorageError(table, message);
  };
  for (const StoreStatement& s : statements) {
    if (!support::ExecutaSQL(connection_, s.sql)) fail(s.table, connection_.lastError());
  }
  try {
    connection_.commit();
  } catch (const platform::db::DatabaseError& e) {
    fail("", e.what());
  }
}

void RuleSet::ObtemRegrasBanco() {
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
