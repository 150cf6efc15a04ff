// The documents of an editor core: opening an order or an expedition with the rule set's selects,
// and writing the calculated values back with its update texts.

#include "configurator/rules/editor_core.h"
#include "configurator/rules/formula_text.h"
#include "configurator/rules/run_log.h"
#include "configurator/rules/sql_params.h"
#include "configurator/rules/update_executor.h"
#include "configurator/rules/update_text.h"
#include "interpreter/user_break.h"
#include "support/event_log.h"
#include "support/strings.h"

namespace configurator {

using platform::dataset::ClientDataSet;

namespace {

std::string textOf(const ClientDataSet& dataSet, const char* field) {
  return dataSet.fieldByName(field).asString();
}

// Runs a select and fills the dataset with all its rows. The dataset stays closed when it fails. A
// stop request ends the reading of a large document at once.
void fill(ClientDataSet& dataSet, platform::db::Connection& connection, const ParameterizedSql& sql) {
  dataSet.close();
  auto query = connection.openQuery(sql.text(), sql.values());
  dataSet.fillFromQuery(*query, interpreter::ThrowIfUserBreak);
}

}  // namespace

platform::db::Connection& EditorCore::ordersConnection() {
  // The services editor reads its orders through the second connection.
  if (kind_ == RuleKind::Services && ibDb_ != nullptr) return *ibDb_;
  return dbxDB_;
}

void EditorCore::AbreOS(const std::string& numero) {
  ClientDataSet& sql = regras_->cdsSql();
  cdsMestre_.close();
  ParameterizedSql mestre(textOf(sql, "cmdMestre"));
  mestre.setParam("cod", numero);
  fill(cdsMestre_, ordersConnection(), mestre);

  cdsItens_.close();
  ParameterizedSql itens(textOf(sql, "cmdItem"));
  itens.setParam("codOs", static_cast<std::int64_t>(cdsMestre_.fieldByName("codos").asInteger()));
  fill(cdsItens_, ordersConnection(), itens);
}

void EditorCore::AbreExpedicao(const std::string& numero) {
  ClientDataSet* sql = regras_->cdsSQLEXP();
  if (sql == nullptr)
    throw std::logic_error(
        "O editor de servi\xE7os n\xE3o tem expedi\xE7\xF5"
        "es");
  cdsEXP_.close();
  fill(cdsEXP_, dbxDB_, ParameterizedSql(support::SubstituiTexto(textOf(*sql, "Mestre"), ":cod", numero)));
  cdsEXPIten_.close();
  fill(cdsEXPIten_, dbxDB_,
       ParameterizedSql(support::SubstituiTexto(textOf(*sql, "Item"), ":codOs", numero)));
}

RunLog EditorCore::AtualizaOS(const std::string& numero) {
  ClientDataSet& sql = regras_->cdsSql();
  return atualiza(numero, cdsMestre_, cdsItens_, textOf(sql, "cmdUpMestre"), textOf(sql, "cmdUpItem"),
                  "CODOS", false);
}

RunLog EditorCore::AtualizaExpedicao(const std::string& numero) {
  ClientDataSet* sql = regras_->cdsSQLEXP();
  if (sql == nullptr)
    throw std::logic_error(
        "O editor de servi\xE7os n\xE3o tem expedi\xE7\xF5"
        "es");
  return atualiza(numero, cdsEXP_, cdsEXPIten_, textOf(*sql, "cmdUpMestre"), textOf(*sql, "cmdUpItem"),
                  "CODexp", true);
}

RunLog EditorCore::atualiza(const std::string& numero, ClientDataSet& master, ClientDataSet& items,
                            const std::string& upMestre, const std::string& upItem, const char* keyField,
                            bool logBeforeExecute) {
  RunLog log;
  UpdateExecutor updates(dbxDB_, preparedUpdates_);
  // Runs one statement; a refusal is logged after the statement's line, with the server's words,
  // and ends the update.
  auto run = [&](const std::string& statement, bool logFirst) {
    interpreter::ThrowIfUserBreak();
    if (support::EstaVazio(statement)) {
      // An empty statement can only fail, and would take the whole run with it.
      log.add(kEmptyStatementMessage);
      return;
    }
    if (logFirst) log.add(statement);
    try {
      updates.execute(statement);
    } catch (const platform::db::DatabaseError& error) {
      if (!logFirst) log.add(statement);
      log.add(std::string("ERRO do servidor: ") + error.what());
      support::GravaLogErro(this,
                            "\r\n\r\n Erro executando a instru\xE7\xE3o: \r\n" + statement +
                                "\r\n Mensagem do servidor: \r\n" + error.what(),
                            false, "");
      throw StatementRejected(statement, error.what(), std::move(log));
    }
    if (!logFirst) log.add(statement);
  };

  // Nobody read the boxes of the decisions that failed: the log keeps them beside the statement of
  // what they decided. They come in the order of the walk, the items' first, the order's last.
  const std::vector<FailedDecision> noFailures;
  const std::vector<FailedDecision>& failed = prompts_->attended() ? noFailures : engine_->failedDecisions();
  auto noteOrderFailures = [&] {
    for (const FailedDecision& failure : failed)
      if (failure.item < 0) log.add(NotaDeDecisao(failure.boxText));
  };
  std::size_t nextFailure = 0;
  auto noteItemFailures = [&](int item) {
    for (; nextFailure < failed.size() && failed[nextFailure].item == item; ++nextFailure)
      log.add(NotaDeDecisao(failed[nextFailure].boxText));
  };

  const UpdateTemplate mestre(upMestre);
  std::string statement =
      mestre.fill([&](const std::string& field) { return master.fieldByName(field).asString(); });
  statement = TrocaMarcador(statement, ":COD", numero);
  noteOrderFailures();
  run(statement, false);

  const UpdateTemplate item(upItem);
  int position = 0;
  for (items.first(); !items.eof(); items.next(), ++position) {
    statement = item.fill([&](const std::string& field) { return items.fieldByName(field).asString(); });
    // The item's keys go in as they read, without the comma replacement.
    statement = TrocaMarcador(statement, ":CDOS", TextoDoValor(textOf(items, keyField), false));
    statement = TrocaMarcador(statement, ":NUMITEM", TextoDoValor(textOf(items, "NUMITEM"), false));
    noteItemFailures(position);
    run(statement, logBeforeExecute);
  }
  updateCounters_.prepared += updates.counters().prepared;
  updateCounters_.literal += updates.counters().literal;
  return log;
}

}  // namespace configurator
