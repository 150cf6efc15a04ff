#pragma once
// The GUI-free core of a rule editor (product or services): the rule set, the documents it opens
// with the rule set's selects, the rule engine that calculates them and the update statements that
// write them back. A window shows one such core; a tag run creates one and never shows it.

#include <memory>
#include <stdexcept>
#include <string>

#include "configurator/rules/rule_engine.h"
#include "configurator/rules/rule_set.h"
#include "configurator/rules/run_log.h"
#include "configurator/rules/update_executor.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"
#include "platform/ui/grid_columns.h"
#include "support/event_log.h"

namespace configurator {

// An update statement that the server refused. The run log of the update, which it carries,
// holds the statement's line and the server's message after it.
class StatementRejected : public std::runtime_error {
 public:
  StatementRejected(std::string statement, std::string serverMessage, RunLog log);
  const std::string& statement() const { return statement_; }
  const std::string& serverMessage() const { return serverMessage_; }
  const RunLog& log() const { return log_; }

 private:
  std::string statement_;
  std::string serverMessage_;
  RunLog log_;
};

class EditorCore : public support::LoggedComponent {
 public:
  // `dbxDB` runs the rule tables, the product documents and every update; the services core opens
  // its orders through `ibDb`, the second connection. `pasta` is the program folder (ending with
  // "/"), where regrasNF and Dados/Cols live. Creation makes the regrasNF folder, loads the
  // totalizers' column layout (with the sort it marks) and runs the configinterno lock test, as
  // every editor does when it is created: the product editor loads the layout first, the services
  // editor tests the lock first.
  EditorCore(RuleKind kind, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
             std::string pasta, EngineOptions options = {});
  EditorCore(RuleKind kind, platform::db::Connection& dbxDB, platform::db::Connection* ibDb = nullptr);
  ~EditorCore() override;

  std::string componentName() const override;
  std::string className() const override;

  RuleKind kind() const { return kind_; }
  // Who answers what the core asks (the decision box, the export question); the boxes of
  // platform/ui unless set otherwise. A window sets itself; an unattended run its own record.
  void setPrompts(Prompts& prompts);
  RuleSet& regras() { return *regras_; }
  RuleEngine& engine() { return *engine_; }
  // The rule set may be neither stored in the database nor imported from files
  // (configinterno.ISREGRANFESPECIFICA = 1).
  bool regrasTravadas() const { return regrasTravadas_; }

  // The columns of the totalizers grid, bound to cdsTotais; a window shows them.
  platform::ui::GridColumns& grTotais() { return grTotais_; }
  // The file of that layout: Dados/Cols/GridColsKovrelTotais (services: ...Totaisserv).
  std::string totalsLayoutPath() const;

  platform::dataset::ClientDataSet& cdsMestre() { return cdsMestre_; }
  platform::dataset::ClientDataSet& cdsItens() { return cdsItens_; }
  // Product editor only.
  platform::dataset::ClientDataSet& cdsEXP() { return cdsEXP_; }
  platform::dataset::ClientDataSet& cdsEXPIten() { return cdsEXPIten_; }

  void ObtemRegrasBanco() { regras_->ObtemRegrasBanco(); }

  // Opens the order's master (parameter :cod, the number as text) and its items (parameter :codOs,
  // the master's codos).
  void AbreOS(const std::string& numero);
  // Opens the expedition: ":cod" and ":codOs" replaced by the number in the texts.
  void AbreExpedicao(const std::string& numero);

  // The rule text of the item of the open order with that number (compared with blanks trimmed):
  // the calculation code that the decisions give it, "-", and the description of the decision that
  // held (none when none did). Every item with that number is decided and the last one's rule
  // stands; "0-" when no item has it. cdsItens is left past its last row.
  std::string RegraDoItem(const std::string& item);
  // The same on the open expedition.
  std::string RegraDoItemExpedicao(const std::string& item);

  // Calculate the open document with the decisions, totalizers and expressions as they stand.
  void SimulaOS();
  void SimulaExpedicao();

  // Runs the update statements of the open document on dbxDB (in the caller's transaction, if any)
  // and returns their run log, which the caller saves when its transaction ends. A statement that
  // is empty or only blanks once its placeholders are replaced is not sent; the log says so. When
  // nobody read the decision boxes (unattended prompts), each failed decision is noted in the log
  // before the statement of the item (or the order) it affected. A statement that the server
  // refuses ends the update with StatementRejected.
  RunLog AtualizaOS(const std::string& numero);
  RunLog AtualizaExpedicao(const std::string& numero);

  // Update texts that differ only in their values run as one prepared statement (on by default;
  // off sends every text as written). Nothing that can be seen changes either way.
  void setPreparedUpdates(bool on) { preparedUpdates_ = on; }
  // How the update statements of this core went to the server so far.
  const UpdateCounters& updateCounters() const { return updateCounters_; }

 private:
  RunLog atualiza(const std::string& numero, platform::dataset::ClientDataSet& master,
                  platform::dataset::ClientDataSet& items, const std::string& upMestre,
                  const std::string& upItem, const char* keyField, bool logBeforeExecute);
  platform::db::Connection& ordersConnection();
  std::string regraDoItem(const std::string& item, platform::dataset::ClientDataSet& items,
                          platform::dataset::ClientDataSet& master);

  RuleKind kind_;
  platform::db::Connection& dbxDB_;
  platform::db::Connection* ibDb_;
  std::string pasta_;
  Prompts* prompts_ = &boxPrompts();
  std::unique_ptr<RuleSet> regras_;
  platform::dataset::ClientDataSet cdsMestre_{"cdsMestre"};
  platform::dataset::ClientDataSet cdsItens_{"cdsItens"};
  platform::dataset::ClientDataSet cdsEXP_{"cdsEXP"};
  platform::dataset::ClientDataSet cdsEXPIten_{"cdsEXPIten"};
  std::unique_ptr<RuleEngine> engine_;
  platform::ui::GridColumns grTotais_;
  bool regrasTravadas_ = false;
  bool preparedUpdates_ = true;
  UpdateCounters updateCounters_;
};

}  // namespace configurator
