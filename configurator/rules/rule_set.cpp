/*
 * Builds the rule set's in-memory datasets with their fields and tracks whether they have changed.
 * The constructor defines the decisions, the totalizers, the two expression datasets (one layout)
 * and the SQL texts, and adds the expedition texts only for the product kind. takeAsUnchanged
 * records each rule dataset's revision in the order of ruleDataSets(), and edited() compares by
 * the same index, so both must walk the same list.
 */
#include "configurator/rules/rule_set.h"

#include "support/general.h"

namespace configurator {

using platform::dataset::ClientDataSet;
using platform::dataset::FieldKind;

namespace {

// Field sizes count: a load notes any stored text longer than its field (Formula: 5000) as cut.
void defineExpressions(ClientDataSet& ds) {
  ds.addField({"CodCalc", FieldKind::Integer});
  ds.addField({"Nome", FieldKind::String, 20});
  ds.addField({"Os_item", FieldKind::Smallint});
  ds.addField({"Campo", FieldKind::String, 60});
  ds.addField({"Formula", FieldKind::String, 5000});
  ds.addField({"Ordem", FieldKind::Integer});
  ds.createDataSet();
}

void defineMemos(ClientDataSet& ds, std::initializer_list<const char*> names) {
  for (const char* name : names) ds.addField({name, FieldKind::Memo});
  ds.createDataSet();
}

}  // namespace

// Example: table "NFREGRAS", row "CODREGRA 1" and server text "x" give "Erro ao gravar as regras
// na tabela NFREGRAS, CODREGRA 1 (nada foi gravado): x"; an empty table drops "na tabela", and an
// empty row drops its comma part.
RuleStorageError::RuleStorageError(std::string table, std::string row, std::string serverMessage)
    : std::runtime_error((table.empty() ? std::string("Erro ao gravar as regras")
                                        : "Erro ao gravar as regras na tabela " + table) +
                         (row.empty() ? "" : ", " + row) + " (nada foi gravado): " + serverMessage),
      table_(std::move(table)),
      row_(std::move(row)),
      serverMessage_(std::move(serverMessage)) {}

RuleSet::RuleSet(RuleKind kind, platform::db::Connection& connection)
    : RuleSet(kind, connection, support::PastaAplicacao() + "regrasNF/") {}

RuleSet::RuleSet(RuleKind kind, platform::db::Connection& connection, std::string ruleFolder)
    : kind_(kind), connection_(connection), ruleFolder_(std::move(ruleFolder)) {
  cdsDecisoes_.addField({"CodDecisao", FieldKind::Integer});
  cdsDecisoes_.addField({"Descricao", FieldKind::String, 250});
  cdsDecisoes_.addField({"Regras", FieldKind::Memo});
  cdsDecisoes_.addField({"CodCalc", FieldKind::Integer});
  cdsDecisoes_.createDataSet();

  cdsTotais_.addField({"CodCalc", FieldKind::Integer});
  cdsTotais_.addField({"Nome", FieldKind::String, 20});
  cdsTotais_.addField({"CampoOs", FieldKind::String, 60});
  for (const char* name : {"CampoItem1", "CampoItem2", "CampoItem3", "CampoItem4"})
    cdsTotais_.addField({name, FieldKind::String, 20});
  cdsTotais_.createDataSet();

  defineExpressions(cdsFormItens_);
  // Same fields as cdsFormItens, because the load fills both from the expressions table with one
  // column list.
  defineExpressions(cdsSimuFormItens_);
  defineMemos(cdsSql_, {"cmdMestre", "cmdItem", "cmdUpItem", "cmdUpMestre"});
  if (kind == RuleKind::Product) {
    cdsSQLEXP_ = std::make_unique<ClientDataSet>("cdsSQLEXP");
    defineMemos(*cdsSQLEXP_, {"Mestre", "Item", "cmdUpItem", "cmdUpMestre"});
  }
  // Runs last so that unchangedRevisions_ holds one entry per dataset, including cdsSQLEXP, and
  // edited() is false for a new set.
  takeAsUnchanged();
}

RuleSet::~RuleSet() = default;

std::vector<const ClientDataSet*> RuleSet::ruleDataSets() const {
  std::vector<const ClientDataSet*> all = {&cdsDecisoes_, &cdsTotais_, &cdsFormItens_, &cdsSql_};
  // A services set has no cdsSQLEXP, so its list has four datasets.
  if (cdsSQLEXP_) all.push_back(cdsSQLEXP_.get());
  return all;
}

void RuleSet::takeAsUnchanged() {
  unchangedRevisions_.clear();
  for (const ClientDataSet* ds : ruleDataSets()) unchangedRevisions_.push_back(ds->revision());
}

bool RuleSet::edited() const {
  const std::vector<const ClientDataSet*> all = ruleDataSets();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]->revision() != unchangedRevisions_[i] || all[i]->modified()) return true;
  return false;
}

}  // namespace configurator
