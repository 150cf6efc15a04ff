#include "configurator/rules/tag_run.h"

#include <chrono>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "configurator/rules/run_log.h"
#include "support/general.h"
#include "support/query_helpers.h"

namespace configurator {

const char* const kLinhaDesfeito =
    "ROLLBACK: nenhuma altera\xE7\xE3o desta execu\xE7\xE3o foi gravada; todas as instru\xE7\xF5"
    "es foram desfeitas";

namespace {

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

// Rolls the run back and says so at the end of each run log it wrote. The failure that caused it is
// what the caller gets to see, so a failing rollback (a lost connection) is not raised over it.
void undo(platform::db::Connection& dbxDB, bool started, const std::vector<std::string>& logs) {
  try {
    if (started && dbxDB.inTransaction()) dbxDB.rollback();
  } catch (const std::exception&) {
  }
  for (const std::string& path : logs)
    if (!path.empty()) AcrescentaAoLog(path, kLinhaDesfeito);
}

}  // namespace

void ProcessaDocumento(int kind, int number, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                       const TagRunOptions& options) {
  const std::string pasta = options.pasta.empty() ? support::PastaAplicacao() : options.pasta;
  const std::string n = std::to_string(number);
  Stopwatch watch(options.timings);
  std::vector<std::string> logs;
  bool started = false;
  auto beginUpdates = [&] {
    if (!started) {
      dbxDB.startTransaction();
      started = true;
    }
  };

  try {
    bool orderExists = false;
    {
      EditorCore product(RuleKind::Product, dbxDB, ibDb, pasta, options.engine);
      product.setPreparedUpdates(options.preparedUpdates);
      product.ObtemRegrasBanco();
      if (kind == 1) {
        orderExists = support::ExisteRegistro(dbxDB, "select codos from os where os = " + n);
        if (orderExists) {
          product.AbreOS(n);
          watch.lap(&TagRunTimings::open);
          product.SimulaOS();
          watch.lap(&TagRunTimings::calculate);
          beginUpdates();
          logs.push_back(product.AtualizaOS(n));
          watch.lap(&TagRunTimings::update);
        }
      } else if (kind == 2) {
        product.AbreExpedicao(n);
        watch.lap(&TagRunTimings::open);
        product.SimulaExpedicao();
        watch.lap(&TagRunTimings::calculate);
        beginUpdates();
        logs.push_back(product.AtualizaExpedicao(n));
        watch.lap(&TagRunTimings::update);
      }
      watch.count(product.updateCounters());
    }
    if (orderExists &&
        support::ExisteRegistro(
            dbxDB, "select oi.codos from ositensser oi join os o on oi.codos = o.codos where o.os = " + n)) {
      EditorCore services(RuleKind::Services, dbxDB, ibDb, pasta, options.engine);
      services.setPreparedUpdates(options.preparedUpdates);
      services.ObtemRegrasBanco();
      services.AbreOS(n);
      watch.lap(&TagRunTimings::open);
      services.SimulaOS();
      watch.lap(&TagRunTimings::calculate);
      beginUpdates();
      logs.push_back(services.AtualizaOS(n));
      watch.lap(&TagRunTimings::update);
      watch.count(services.updateCounters());
    }
    if (started) dbxDB.commit();
    watch.lap(&TagRunTimings::update);
    watch.finish();
  } catch (const StatementRejected& rejected) {
    logs.push_back(rejected.logPath());
    undo(dbxDB, started, logs);
    throw;
  } catch (...) {
    undo(dbxDB, started, logs);
    throw;
  }
}

}  // namespace configurator
