// Exporting the rule set to the rule files and importing it from them.

#include <vector>

#include "configurator/rules/rule_names.h"
#include "configurator/rules/rule_set.h"

namespace configurator {

using platform::dataset::ClientDataSet;

namespace {

struct RuleFile {
  ClientDataSet* dataSet;  // null: no such dataset in this rule set
  const char* name;
};

// In the order in which they are written and read.
std::vector<RuleFile> ruleFilesOf(RuleSet& rules) {
  const RuleFiles& f = filesOf(rules.kind());
  return {{&rules.cdsDecisoes(), f.decisoes},
          {&rules.cdsTotais(), f.totais},
          {&rules.cdsFormItens(), f.expressoes},
          {&rules.cdsSql(), f.sql},
          {rules.cdsSQLEXP(), f.sqlExp}};
}

}  // namespace

bool RuleSet::exportRuleFiles() {
  const platform::ui::MessageBox question{
      .caption = "Confirma\xE7\xE3o",
      .text = "Deseja mesmo salvar? Todos os dados anteriores ser\xE3o sobreescritos",
      .icon = platform::ui::Icon::Question,
      .buttons = platform::ui::Buttons::YesNo,
      .defaultAnswer = platform::ui::Answer::Yes};
  if (!prompts_->confirm(question)) return false;
  postPendingEdits();
  for (const RuleFile& file : ruleFilesOf(*this))
    if (file.dataSet) file.dataSet->saveToFile(ruleFolder_ + file.name);
  return true;
}

void RuleSet::postPendingEdits() {
  for (const RuleFile& file : ruleFilesOf(*this)) {
    ClientDataSet* ds = file.dataSet;
    if (ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert))
      ds->post();
  }
}

void RuleSet::importRuleFiles() {
  // Every file is read before any dataset changes: one that is missing or does not fit leaves the
  // whole rule set as it was.
  const std::vector<RuleFile> files = ruleFilesOf(*this);
  std::vector<platform::dataset::DataPacket> read(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].dataSet) read[i] = files[i].dataSet->readPacketFile(ruleFolder_ + files[i].name);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].dataSet) files[i].dataSet->openFrom(std::move(read[i]));
  textsCut_.clear();
  loadedOrStored_ = true;
  // Not taken as unchanged: what the batch runs is still what is stored.
}

}  // namespace configurator
