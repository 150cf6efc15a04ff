/*
 * Builds the GUI-free editor core and runs its calculations. The constructor creates the rule set
 * over the regrasNF folder, then the engine, which reads the rule set's decision, totalizer and
 * expression datasets and uses the core itself as its component. It also binds the totalizers grid
 * to cdsTotais, loads the saved column layout and runs the configinterno lock test, in an order
 * that depends on the kind. Each simulation first copies the edited expressions into the dataset
 * the engine runs. The prompts object is shared by the core, the rule set and the engine.
 */
#include "configurator/rules/editor_core.h"

#include <sys/stat.h>

#include "support/general.h"
#include "support/grid_sort.h"
#include "support/query_helpers.h"

namespace configurator {
namespace {

// These are the grid's columns before the constructor's CarregaColunasGrid reads the layout file
// from totalsLayoutPath.
std::vector<platform::ui::GridColumn> totalsColumns() {
  struct Designed {
    const char* field;
    const char* caption;  // null: the field name
    int width;
  };
  static constexpr Designed designed[] = {{"CodCalc", "Cod", 40},       {"Nome", nullptr, 160},
                                          {"CampoOs", nullptr, 160},    {"CampoItem1", nullptr, 110},
                                          {"CampoItem2", nullptr, 110}, {"CampoItem3", nullptr, 110},
                                          {"CampoItem4", nullptr, 110}};
  std::vector<platform::ui::GridColumn> columns;
  for (const Designed& d : designed) {
    platform::ui::GridColumn c;
    c.fieldName = d.field;
    if (d.caption) c.titleCaption = d.caption;
    c.width = d.width;
    columns.push_back(std::move(c));
  }
  return columns;
}

}  // namespace

// what() is the fixed refusal text followed by the server's message; the statement and the log are
// kept apart for the caller.
StatementRejected::StatementRejected(std::string statement, std::string serverMessage, RunLog log)
    : std::runtime_error("O servidor recusou uma instru\xE7\xE3o de atualiza\xE7\xE3o: " + serverMessage),
      statement_(std::move(statement)),
      serverMessage_(std::move(serverMessage)),
      log_(std::move(log)) {}

// Uses the application folder from PastaAplicacao and the default engine options.
EditorCore::EditorCore(RuleKind kind, platform::db::Connection& dbxDB, platform::db::Connection* ibDb)
    : EditorCore(kind, dbxDB, ibDb, support::PastaAplicacao()) {}

EditorCore::EditorCore(RuleKind kind, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                       std::string pasta, EngineOptions options)
    : kind_(kind), dbxDB_(dbxDB), ibDb_(ibDb), pasta_(std::move(pasta)), grTotais_(totalsColumns()) {
  // The rule set must exist before the engine, which takes references to its datasets.
  regras_ = std::make_unique<RuleSet>(kind, dbxDB_, pasta_ + "regrasNF/");
  engine_ = std::make_unique<RuleEngine>(regras_->cdsDecisoes(), regras_->cdsTotais(),
                                         regras_->cdsSimuFormItens(), *this, options);
  // The rule files and the run logs live in regrasNF; one level, and a failure is not an error.
  ::mkdir((pasta_ + "regrasNF").c_str(), 0777);
  // Binding waits for regras_, which owns cdsTotais.
  grTotais_.setDataSet(&regras_->cdsTotais());
  // A query that fails (a server without "rows 1 to 1") counts as no row: the rules stay unlocked.
  auto lockTest = [this] {
    regrasTravadas_ = support::ExisteRegistro(
        dbxDB_, "select * from configinterno where ISREGRANFESPECIFICA = 1 rows 1 to 1");
  };
  if (kind_ == RuleKind::Product) {
    support::CarregaColunasGrid(grTotais_, totalsLayoutPath());
    lockTest();
  } else {
    lockTest();
    support::CarregaColunasGrid(grTotais_, totalsLayoutPath());
  }
}

std::string EditorCore::totalsLayoutPath() const {
  return pasta_ + "Dados/Cols/" +
         (kind_ == RuleKind::Product ? "GridColsKovrelTotais" : "GridColsKovrelTotaisserv");
}

EditorCore::~EditorCore() = default;

void EditorCore::SimulaOS() {
  // Without this copy, the engine would calculate the expressions of the last copy rather than the
  // ones the editor now shows.
  regras_->takeEditedExpressions();
  engine_->Simula(cdsItens_, cdsMestre_);
}

void EditorCore::SimulaExpedicao() {
  regras_->takeEditedExpressions();
  engine_->Simula(cdsEXPIten_, cdsEXP_);
}

void EditorCore::setPrompts(Prompts& prompts) {
  // atualiza also reads prompts_: unattended prompts make it note failed decisions in the run log.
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
