#pragma once
// The rule set of one rule editor: decisions, totalizers, expressions and the SQL texts of the
// documents, held in in-memory datasets; stored in and loaded from the host's rule tables, and
// exported to and imported from the rule files in the folder regrasNF beside the executable.
//
// The product rule set also holds the expedition texts (cdsSQLEXP); the services rule set has
// its own tables and files and no expedition texts.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "configurator/rules/prompts.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"

namespace configurator {

enum class RuleKind { Product, Services };

// Storing the rules failed: the tables keep the rules stored before.
class RuleStorageError : public std::runtime_error {
 public:
  RuleStorageError(std::string table, std::string serverMessage);
  const std::string& table() const { return table_; }
  const std::string& serverMessage() const { return serverMessage_; }

 private:
  std::string table_;
  std::string serverMessage_;
};

class RuleSet {
 public:
  // ruleFolder ends with "/"; the editors use the program folder + "regrasNF/".
  RuleSet(RuleKind kind, platform::db::Connection& connection, std::string ruleFolder);
  RuleSet(RuleKind kind, platform::db::Connection& connection);
  ~RuleSet();

  RuleKind kind() const { return kind_; }
  const std::string& ruleFolder() const { return ruleFolder_; }
  // Who answers the export question; the boxes of platform/ui unless set otherwise.
  void setPrompts(Prompts& prompts) { prompts_ = &prompts; }

  platform::dataset::ClientDataSet& cdsDecisoes() { return cdsDecisoes_; }
  platform::dataset::ClientDataSet& cdsTotais() { return cdsTotais_; }
  // The expressions as edited, exported and imported.
  platform::dataset::ClientDataSet& cdsFormItens() { return cdsFormItens_; }
  // The expressions the engine runs: those of cdsFormItens, taken before each calculation.
  platform::dataset::ClientDataSet& cdsSimuFormItens() { return cdsSimuFormItens_; }
  // Makes cdsSimuFormItens hold the rows of cdsFormItens as they are shown, in the order shown (a
  // row being edited is posted first; a closed cdsFormItens gives none). Its filter is switched
  // off; a sort chosen on it stays.
  void takeEditedExpressions();
  platform::dataset::ClientDataSet& cdsSql() { return cdsSql_; }
  // Product rule set only; null for services.
  platform::dataset::ClientDataSet* cdsSQLEXP() { return cdsSQLEXP_.get(); }
  platform::dataset::ClientDataSet& cdsAuxValores() { return cdsAuxValores_; }

  // The statements that GravaRegrasBanco runs, in order: the deletes, then one insert per row.
  // Walks the datasets, leaving each on its last row. A closed dataset gives no inserts.
  struct StoreStatement {
    std::string table;
    std::string sql;
  };
  std::vector<StoreStatement> storeStatements();

  // Replaces the rows of the rule tables by the rule datasets, all in one transaction. On any
  // failure everything is rolled back and RuleStorageError names the table and the server's text.
  void GravaRegrasBanco();
  // Replaces the content of the rule datasets by the rule tables. Each dataset ends up with the
  // rows in the reverse of the order the server returned them, the last one current.
  void ObtemRegrasBanco();

  // Asks for confirmation; on Yes posts pending edits and writes the rule files (existing files are
  // overwritten). False when the answer was No: nothing was posted or written.
  bool exportRuleFiles();
  // Reads the rule files into their datasets. A dataset whose file fails stays closed.
  void importRuleFiles();

 private:
  RuleKind kind_;
  platform::db::Connection& connection_;
  std::string ruleFolder_;
  Prompts* prompts_ = &boxPrompts();
  platform::dataset::ClientDataSet cdsDecisoes_{"cdsDecisoes"};
  platform::dataset::ClientDataSet cdsTotais_{"cdsTotais"};
  platform::dataset::ClientDataSet cdsFormItens_{"cdsFormItens"};
  platform::dataset::ClientDataSet cdsSimuFormItens_{"cdsSimuFormItens"};
  platform::dataset::ClientDataSet cdsSql_{"cdsSql"};
  std::unique_ptr<platform::dataset::ClientDataSet> cdsSQLEXP_;
  platform::dataset::ClientDataSet cdsAuxValores_{"cdsAuxValores"};
};

}  // namespace configurator
