#include "configurator/rules/editor_core.h"

#include <sys/stat.h>

#include "support/general.h"
#include "support/query_helpers.h"

namespace configurator {

StatementRejected::StatementRejected(std::string statement, std::string serverMessage, RunLog log)
    : std::runtime_error("O servidor recusou uma instru\xE7\xE3o de atualiza\xE7\xE3o: " + serverMessage),
      statement_(std::move(statement)),
      serverMessage_(std::move(serverMessage)),
      log_(std::move(log)) {}

EditorCore::EditorCore(RuleKind kind, platform::db::Connection& dbxDB, platform::db::Connection* ibDb)
    : EditorCore(kind, dbxDB, ibDb, support::PastaAplicacao()) {}

EditorCore::EditorCore(RuleKind kind, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                       std::string pasta, EngineOptions options)
    : kind_(kind), dbxDB_(dbxDB), ibDb_(ibDb), pasta_(std::move(pasta)) {
  regras_ = std::make_unique<RuleSet>(kind, dbxDB_, pasta_ + "regrasNF/");
  engine_ = std::make_unique<RuleEngine>(regras_->cdsDecisoes(), regras_->cdsTotais(),
                                         regras_->cdsSimuFormItens(), *this, options);
  // The rule files and the run logs live in regrasNF; one level, and a failure is not an error.
  ::mkdir((pasta_ + "regrasNF").c_str(), 0777);
  // A query that fails (a server without "rows 1 to 1") counts as no row: the rules stay unlocked.
  regrasTravadas_ = support::ExisteRegistro(
      dbxDB_, "select * from configinterno where ISREGRANFESPECIFICA = 1 rows 1 to 1");
}

EditorCore::~EditorCore() = default;

void EditorCore::setPrompts(Prompts& prompts) {
  prompts_ = &prompts;
  regras_->setPrompts(prompts);
  engine_->setPrompts(prompts);
}

std::string EditorCore::componentName() const {
  return kind_ == RuleKind::Product ? "frmKovrel" : "frmKovrelServ";
}

std::string EditorCore::className() const {
  return kind_ == RuleKind::Product ? "TfrmKovrel" : "TfrmKovrelServ";
}

}  // namespace configurator
