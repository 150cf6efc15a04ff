// The expressions a calculation runs are the ones the editor shows at that moment.

#include "configurator/rules/rule_set.h"
#include "platform/dataset/controls_disabled.h"

namespace configurator {

using platform::dataset::ClientDataSet;

void RuleSet::takeEditedExpressions() {
  ClientDataSet& edited = cdsFormItens_;
  ClientDataSet& run = cdsSimuFormItens_;
  // A row being typed counts as it is shown.
  if (edited.active()) edited.checkBrowseMode();
  platform::dataset::ControlsDisabled quiet(run);
  run.setFiltered(false);
  run.emptyDataSet();
  const int rows = edited.active() ? edited.rowCount() : 0;
  for (int row = 0; row < rows; ++row) {
    run.append();
    for (int f = 0; f < run.fieldCount(); ++f) {
      const platform::dataset::Field* from = edited.findField(run.field(f).name());
      // Integers and texts only: their text gives the same value back.
      if (from != nullptr) run.field(f).setString(edited.textAt(row, from->index()));
    }
    run.post();
  }
}

}  // namespace configurator
