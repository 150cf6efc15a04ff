#include "configurator/rules/tag_run.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "configurator/rules/rule_names.h"
#include "configurator/rules/run_log.h"
#include "configurator/rules/storage_notices.h"
#include "interpreter/library_calls.h"
#include "interpreter/user_break.h"
#include "support/event_log.h"
#include "support/general.h"
#include "support/query_helpers.h"

namespace configurator {

const char* const kRolledBackLine =
    "ROLLBACK: nenhuma altera\xE7\xE3o desta execu\xE7\xE3o foi gravada; todas as instru\xE7\xF5"
    "es foram desfeitas";

namespace {

const char* const kLibraryCallFailedMessage =
    "Uma chamada de biblioteca externa falhou durante a execu\xE7\xE3o: nenhuma altera\xE7\xE3o desta "
    "execu\xE7\xE3o foi gravada";

using Clock = std::chrono::steady_clock;

// Adds the time since the last call to one of the parts, and the statements of each pass.
class Stopwatch {
 public:
  explicit Stopwatch(TagRunTimings* timings) : timings_(timings), start_(Clock::now()), last_(start_) {}
  void lap(double TagRunTimings::*part) {
    const auto now = Clock::now();
    if (timings_ != nullptr) timings_->*part += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  void count(const UpdateCounters& statements) {
    if (timings_ == nullptr) return;
    timings_->statements.prepared += statements.prepared;
    timings_->statements.literal += statements.literal;
  }
  void finish() {
    if (timings_ != nullptr) timings_->total += std::chrono::duration<double>(Clock::now() - start_).count();
  }

 private:
  TagRunTimings* timings_;
  Clock::time_point start_, last_;
};

// The run logs of one run: one per pass, in memory until the run's end decides what they say.
class RunLogs {
 public:
  RunLogs(std::string pasta, const TagRunOptions& options)
      : pasta_(std::move(pasta)), report_(options.report), owner_(options.owner) {}

  void add(RunLog log) { logs_.push_back(std::move(log)); }

  // Each log on disk under its unfinished name. A log that cannot be written is reported, not
  // raised: it must not cost the run its values.
  void write() {
    for (std::size_t n = files_.size(); n < logs_.size(); ++n) {
      try {
        files_.push_back(RunLogFile::write(logs_[n], pasta_));
      } catch (const RunLogError& error) {
        files_.emplace_back();
        problem(error);
      }
    }
  }

  // After the commit: every log takes its final name.
  void finish() {
    for (RunLogFile& file : files_) {
      try {
        file.finish();
      } catch (const RunLogError& error) {
        problem(error);
      }
    }
  }

  // After a rollback: each log says why and that nothing was kept, then takes its final name. One
  // that cannot say so keeps its unfinished name.
  void undone(const std::string& reason) {
    write();
    for (RunLogFile& file : files_) {
      if (!file.enabled()) continue;
      try {
        file.append({"ERRO: " + reason, kRolledBackLine});
        file.finish();
      } catch (const RunLogError& error) {
        problem(error);
      }
    }
  }

 private:
  void problem(const RunLogError& error) {
    const std::string text =
        "O log de execu\xE7\xE3o n\xE3o p\xF4"
        "de ser gravado por inteiro";
    support::GravaLogErro(owner_, text, false, "", support::ErroDe(error));
    if (report_ != nullptr) report_->runLogProblems.push_back(text + ": " + error.what());
  }

  std::string pasta_;
  TagRunReport* report_;
  const support::LoggedComponent* owner_;
  std::vector<RunLog> logs_;
  std::vector<RunLogFile> files_;  // written so far, in the order of logs_
};

// The select texts of the document's kind must have been stored; without them the selects would
// fail with a parameter that a text which is not there cannot have.
void exigeRegrasGravadas(EditorCore& core, int kind) {
  platform::dataset::ClientDataSet* sql = kind == 2 ? core.regras().cdsSQLEXP() : &core.regras().cdsSql();
  if (sql != nullptr && !sql->isEmpty()) return;
  const char* tabela = tablesOf(core.kind()).regras;
  throw std::runtime_error(std::string("N\xE3o h\xE1 regras gravadas no banco de dados: a tabela ") + tabela +
                           " n\xE3o tem a linha de CODREGRA " +
                           (kind == 2 ? "2 (expedi\xE7\xF5"
                                        "es)"
                                      : "1 (vendas)"));
}

// A formula or a field name that the load cut would run cut: the run stops before it calculates. A
// name that only labels its row changes no value.
void requireWholeTexts(EditorCore& core) {
  const CutText* first = nullptr;
  int more = 0;
  for (const CutText& cut : core.regras().textsCut()) {
    if (!cut.runs) continue;
    if (first == nullptr)
      first = &cut;
    else
      ++more;
  }
  if (first == nullptr) return;
  CutText named = *first;
  named.line = 0;  // no grid here
  throw std::runtime_error(
      "Texto das regras gravadas maior que o campo, que seria calculado cortado: " + describeCut(named) +
      (more > 0 ? " (e mais " + std::to_string(more) + ")" : "") + "; nada foi calculado");
}

// Rolls the run back; a failing rollback (a lost connection) is not raised over the failure that
// caused it, which is what the caller gets to see.
void rollback(platform::db::Connection& dbxDB, bool started) {
  try {
    if (started && dbxDB.inTransaction()) dbxDB.rollback();
  } catch (const std::exception&) {
  }
}

}  // namespace

void ProcessaDocumento(int kind, int number, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                       const TagRunOptions& options) {
  const std::string pasta = options.pasta.empty() ? support::PastaAplicacao() : options.pasta;
  const std::string n = std::to_string(number);
  Stopwatch watch(options.timings);
  RunLogs logs(pasta, options);
  bool started = false;
  auto beginUpdates = [&] {
    if (!started) {
      dbxDB.startTransaction();
      started = true;
    }
  };
  auto stage = [&](TagRunStage s) {
    if (options.onStage) options.onStage(s);
  };
  // Each pass works on a core of its own, with the rules as last stored.
  auto loadRules = [&](EditorCore& core) {
    core.setPreparedUpdates(options.preparedUpdates);
    if (options.prompts != nullptr) core.setPrompts(*options.prompts);
    core.ObtemRegrasBanco();
  };
  // Opens the document, calculates it and sends its update statements; their run log joins the run's.
  auto pass = [&](EditorCore& core, int documentKind) {
    const bool order = documentKind == 1;
    exigeRegrasGravadas(core, documentKind);
    requireWholeTexts(core);
    if (order) {
      core.AbreOS(n);
    } else {
      core.AbreExpedicao(n);
      if (core.cdsEXP().isEmpty() && options.report != nullptr) options.report->documentMissing = true;
    }
    watch.lap(&TagRunTimings::open);
    if (order)
      core.SimulaOS();
    else
      core.SimulaExpedicao();
    watch.lap(&TagRunTimings::calculate);
    beginUpdates();
    logs.add(order ? core.AtualizaOS(n) : core.AtualizaExpedicao(n));
    watch.lap(&TagRunTimings::update);
    watch.count(core.updateCounters());
  };

  try {
    bool orderExists = false;
    {
      EditorCore product(RuleKind::Product, dbxDB, ibDb, pasta, options.engine);
      loadRules(product);
      if (kind == 1) {
        orderExists = support::ExisteRegistro(dbxDB, "select codos from os where os = " + n);
        if (!orderExists && options.report != nullptr) options.report->documentMissing = true;
      }
      if (orderExists || kind == 2) pass(product, kind);
    }
    if (orderExists &&
        support::ExisteRegistro(
            dbxDB, "select oi.codos from ositensser oi join os o on oi.codos = o.codos where o.os = " + n)) {
      EditorCore services(RuleKind::Services, dbxDB, ibDb, pasta, options.engine);
      loadRules(services);
      pass(services, 1);
    }
    // A library call that faulted leaves values that nobody can vouch for, also when a decision or the
    // rule's own exception handler took its error.
    if (const std::string fault = interpreter::FirstLibraryFault(); !fault.empty()) {
      support::GravaLogErro(options.owner, kLibraryCallFailedMessage + std::string("\r\n") + fault, false, "");
      throw std::runtime_error(fault);
    }
    if (started) {
      logs.write();
      interpreter::ThrowIfUserBreak();
      stage(TagRunStage::LogsWritten);
      dbxDB.commit();
      stage(TagRunStage::Committed);
      logs.finish();
      stage(TagRunStage::Finished);
    }
    watch.lap(&TagRunTimings::update);
    watch.finish();
  } catch (const std::exception& error) {
    rollback(dbxDB, started);
    if (const auto* rejected = dynamic_cast<const StatementRejected*>(&error)) logs.add(rejected->log());
    if (interpreter::UserBreakRequested())
      support::GravaLogErro(
          options.owner,
          "Execu\xE7\xE3o interrompida a pedido (sinal de t\xE9rmino): nenhuma altera\xE7\xE3o "
          "desta execu\xE7\xE3o foi gravada",
          false, "", support::ErroDe(error));
    logs.undone(error.what());
    throw;
  } catch (...) {
    rollback(dbxDB, started);
    logs.undone("Erro desconhecido");
    throw;
  }
}

}  // namespace configurator
