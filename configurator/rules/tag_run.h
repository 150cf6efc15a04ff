#pragma once
// The batch run of one document (a tag of the command line): the product rules calculate the order
// or expedition and write it back; an order with service items gets a second pass with the services
// rules. All update statements of the run form one transaction on dbxDB, committed at its end.
//
// The run logs of the passes are written, under names that say they are unfinished, before the
// commit, and take their final names after it; a run that fails is rolled back and its logs end
// with lines that say why and that nothing was kept. A run log that cannot be written does not
// stop the run: the values are committed and the run's report says what is missing.

#include <functional>
#include <string>
#include <vector>

#include "configurator/rules/prompts.h"
#include "configurator/rules/rule_engine.h"
#include "configurator/rules/update_executor.h"
#include "platform/db/connection.h"

namespace configurator {

// Where the time of one run went, in seconds.
struct TagRunTimings {
  double open = 0;       // rules loaded, existence tests, document selects
  double calculate = 0;  // the rule engine
  double update = 0;     // update statements, run logs and the commit
  double total = 0;
  UpdateCounters statements;  // how the update statements went to the server
};

// What a run has to tell its host besides success or failure, filled also when the run fails.
struct TagRunReport {
  // Run logs that could not be written in full, or not given their final name: one text each.
  std::vector<std::string> runLogProblems;
  // The document is not in the database: an order that the existence test does not find (nothing
  // ran), or an expedition whose select found no row (its pass ran on nothing).
  bool documentMissing = false;
};

// The points a run passes on its way to the end, for those who watch it.
enum class TagRunStage {
  LogsWritten,  // every run log is on disk under its unfinished name; the commit comes next
  Committed,    // the transaction is committed; the logs still have their unfinished names
  Finished,     // the logs have their final names
};

struct TagRunOptions {
  std::string pasta;  // program folder ending with "/"; empty: the executable's
  EngineOptions engine;
  Prompts* prompts = nullptr;   // who answers the cores' prompts; null: the boxes of platform/ui
  bool preparedUpdates = true;  // see EditorCore::setPreparedUpdates
  TagRunTimings* timings = nullptr;
  TagRunReport* report = nullptr;
  std::function<void(TagRunStage)> onStage;
  // Whose work the run is (the data module): the run's own LogErro entries name it, with their date
  // and time. Null: entries without an object.
  const support::LoggedComponent* owner = nullptr;
};

// Document kind 1 = sales order, 2 = expedition. Errors leave the run after everything it wrote has
// been rolled back; the run logs then end with a line that says so.
void ProcessaDocumento(int kind, int number, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                       const TagRunOptions& options = {});

// The last line of a run log whose statements were rolled back.
extern const char* const kRolledBackLine;

}  // namespace configurator
