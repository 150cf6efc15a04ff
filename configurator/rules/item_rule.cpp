// The rule of one item of an open document: the code that the decisions give it and the
// description of the decision that gave it, as the rule viewer shows it.

#include "configurator/rules/editor_core.h"
#include "platform/dataset/controls_disabled.h"
#include "platform/text/blanks.h"

namespace configurator {

using platform::dataset::ClientDataSet;

std::string EditorCore::RegraDoItem(const std::string& item) {
  return regraDoItem(item, cdsItens_, cdsMestre_);
}

std::string EditorCore::RegraDoItemExpedicao(const std::string& item) {
  return regraDoItem(item, cdsEXPIten_, cdsEXP_);
}

std::string EditorCore::regraDoItem(const std::string& item, ClientDataSet& items, ClientDataSet& master) {
  using platform::text::Blank;
  using platform::text::Trim;
  const std::string_view wanted = Trim(item, Blank::kControl);
  int code = 0;
  // Two decisions may share a code: the text names the one that held (none: no description).
  std::string descricao;
  platform::dataset::ControlsDisabled suspended(items);
  for (items.first(); !items.eof(); items.next()) {
    if (Trim(items.fieldByName("NUMITEM").asString(), Blank::kControl) == wanted) {
      code = engine_->ObtemCodCalc(items, master);
      descricao = engine_->lastDecision().descricao;
    }
  }
  return std::to_string(code) + "-" + descricao;
}

}  // namespace configurator
