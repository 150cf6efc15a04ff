#pragma once
// The batch run of one document (a tag of the command line): the product rules calculate the order
// or expedition and write it back; an order with service items gets a second pass with the services
// rules. All update statements of the run form one transaction on dbxDB, committed at its end.

#include <string>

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

struct TagRunOptions {
  std::string pasta;  // program folder ending with "/"; empty: the executable's
  EngineOptions engine;
  bool preparedUpdates = true;  // see EditorCore::setPreparedUpdates
  TagRunTimings* timings = nullptr;
};

// Document kind 1 = sales order, 2 = expedition. Errors leave the run after everything it wrote has
// been rolled back; the run logs already written then end with a line that says so.
void ProcessaDocumento(int kind, int number, platform::db::Connection& dbxDB, platform::db::Connection* ibDb,
                       const TagRunOptions& options = {});

// The last line of a run log whose statements were rolled back.
extern const char* const kLinhaDesfeito;

}  // namespace configurator
