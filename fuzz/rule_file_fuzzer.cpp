// libFuzzer target for the rule files, read the way "Importa" reads them (RuleSet::importRuleFiles).
// Each input is one of the five files of a product rule set, the one whose fields it names most
// (the decisions when it names none); the other four files are what the export wrote:
//  - the import ends well or raises FileError, nothing else; one that fails leaves every dataset of
//    the rule set as it was (rows, current row, state);
//  - what an import took is exported, that export imports into a new rule set with the same rows,
//    and exporting it again writes the same bytes: a file that imports keeps what it held across a
//    save.
// Any other outcome, a crash or a sanitizer report, is a finding. The rule set's connection is
// never opened: importing and exporting do not touch the database.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "configurator/rules/prompts.h"
#include "configurator/rules/rule_names.h"
#include "configurator/rules/rule_set.h"
#include "fuzz/fuzz_common.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/errors.h"
#include "platform/db/sql_connection.h"

namespace {

namespace fs = std::filesystem;
using configurator::RuleKind;
using configurator::RuleSet;
using fuzz::Finding;
using platform::dataset::ClientDataSet;
using platform::dataset::Value;

// The files of a product rule set, in the order of dataSetsOf.
const configurator::RuleFiles& g_names = configurator::filesOf(RuleKind::Product);
const char* const kFiles[] = {g_names.decisoes, g_names.totais, g_names.expressoes, g_names.sql, g_names.sqlExp};
constexpr std::size_t kFileCount = std::size(kFiles);

std::string g_folder;                                            // the rule folder, ending with "/"
std::vector<std::string> g_good;                                 // the exported files, in the order of kFiles
std::vector<std::vector<platform::dataset::FieldDef>> g_fields;  // of each file's dataset
platform::db::SqlConnection* g_offline;                          // never opened

// Every question (only the export asks here) is answered Yes.
class ExportWithoutAsking : public configurator::Prompts {
 public:
  void decisionFailed(const configurator::DecisionFailure&) override {}
  bool confirm(const platform::ui::MessageBox&) override { return true; }
  bool attended() const override { return true; }
};
ExportWithoutAsking g_prompts;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Finding("cannot write " + path);
}

// The datasets of the rule files.
std::vector<ClientDataSet*> dataSetsOf(RuleSet& rules) {
  return {&rules.cdsDecisoes(), &rules.cdsTotais(), &rules.cdsFormItens(), &rules.cdsSql(),
          rules.cdsSQLEXP()};
}

struct DataSetState {
  ClientDataSet::State state;
  int current;
  std::vector<std::vector<Value>> rows;
  bool operator==(const DataSetState&) const = default;
};

// What a dataset holds, read without moving it.
DataSetState stateOf(const ClientDataSet& ds) {
  DataSetState s{ds.state(), ds.currentViewRow(), {}};
  for (int row = 0; row < ds.rowCount(); ++row) {
    std::vector<Value> values;
    for (int f = 0; f < ds.fieldCount(); ++f) values.push_back(ds.valueAt(row, f));
    s.rows.push_back(std::move(values));
  }
  return s;
}

// The datasets of the rule files, and the expressions the engine runs, which no import touches.
std::vector<DataSetState> contentsOf(RuleSet& rules, bool withRunExpressions) {
  std::vector<DataSetState> all;
  for (ClientDataSet* ds : dataSetsOf(rules)) all.push_back(stateOf(*ds));
  if (withRunExpressions) all.push_back(stateOf(rules.cdsSimuFormItens()));
  return all;
}

void addRow(ClientDataSet& ds, const std::vector<const char*>& values) {
  ds.append();
  for (std::size_t f = 0; f < values.size(); ++f)
    if (values[f] != nullptr) ds.field(static_cast<int>(f)).setString(values[f]);
  ds.post();
}

// Rows with what a rule file must carry back: quotes, markup characters, line breaks, a tab,
// Windows-1252 letters, nulls.
void fillSample(RuleSet& rules) {
  addRow(rules.cdsDecisoes(),
         {"1", "Venda D'\xE1gua - <5102> & \"SP\"", "(I.cfop = 5102)\r\n\tand (O.uf = 'SP')", "10"});
  addRow(rules.cdsDecisoes(), {nullptr, "", "1 = 1", nullptr});
  addRow(rules.cdsTotais(), {"1", "Produtos", "VALORPRODUTOS", "VALORTOTAL", "", nullptr, "VALORIPI"});
  addRow(rules.cdsFormItens(), {"10", "Normal", "2", "VALORICMS", "I.base * I.aliq / 100\r\n", "1"});
  addRow(rules.cdsFormItens(), {"10", "Normal", "1", "VALORTOTAL", "O.valorprodutos + O.valoripi ", nullptr});
  addRow(rules.cdsSimuFormItens(), {"10", "Normal", "2", "VALORICMS", "1", "1"});
  addRow(rules.cdsSql(),
         {"select * from os where os = :cod", "select * from ositenspro\r\nwhere codos = :codOs",
          "update ositenspro set x = :X", nullptr});
  addRow(*rules.cdsSQLEXP(),
         {"select * from expedicao where codexp = :cod", nullptr, "", "update expedicao"});
}

std::vector<std::string> exportedFiles() {
  std::vector<std::string> files;
  for (const char* name : kFiles) files.push_back(readFile(g_folder + name));
  return files;
}

void restoreGoodFiles() {
  for (std::size_t i = 0; i < kFileCount; ++i) writeFile(g_folder + kFiles[i], g_good[i]);
}

// False when the import raised FileError.
bool imports(RuleSet& rules, const char* what) {
  try {
    rules.importRuleFiles();
    return true;
  } catch (const platform::dataset::FileError&) {
    return false;
  } catch (const std::exception& e) {
    Finding(std::string(what) + ": uncaught " + e.what());
  }
}

void exportAll(RuleSet& rules) {
  try {
    if (!rules.exportRuleFiles()) Finding("the export was not confirmed");
  } catch (const std::exception& e) {
    Finding(std::string("a rule set that was imported cannot be exported: ") + e.what());
  }
}

// The file whose fields the bytes name most as attrname="..."; 0 when they name none. One import
// an input is enough here, where the disk makes each one slow.
std::size_t fileNamedMost(const std::string& bytes) {
  std::size_t best = 0, most = 0;
  for (std::size_t file = 0; file < kFileCount; ++file) {
    std::size_t named = 0;
    for (const auto& def : g_fields[file])
      if (bytes.find("attrname=\"" + def.name + "\"") != std::string::npos) ++named;
    if (named > most) best = file, most = named;
  }
  return best;
}

void tryAs(std::size_t file, const std::string& bytes) {
  writeFile(g_folder + kFiles[file], bytes);
  RuleSet rules(RuleKind::Product, *g_offline, g_folder);
  rules.setPrompts(g_prompts);
  fillSample(rules);
  const std::vector<DataSetState> before = contentsOf(rules, true);
  const bool imported = imports(rules, "import");
  if (!imported) {
    writeFile(g_folder + kFiles[file], g_good[file]);
    if (contentsOf(rules, true) != before) Finding("an import that failed changed the rule set");
    return;
  }
  if (contentsOf(rules, true).back() != before.back()) Finding("an import changed the expressions that run");
  const std::vector<DataSetState> taken = contentsOf(rules, false);
  exportAll(rules);
  const std::vector<std::string> saved = exportedFiles();

  RuleSet again(RuleKind::Product, *g_offline, g_folder);
  again.setPrompts(g_prompts);
  if (!imports(again, "import of an export")) Finding("an exported rule set does not import");
  if (contentsOf(again, false) != taken) Finding("an exported rule set imports with other rows");
  exportAll(again);
  if (exportedFiles() != saved) Finding("an exported rule set imported and exported again gives other bytes");
  restoreGoodFiles();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  g_folder = (fuzz::MakeScratchFolder("rule-file-fuzz") / "regrasNF").string() + "/";
  fs::create_directories(g_folder);
  g_offline = new platform::db::SqlConnection();
  RuleSet sample(RuleKind::Product, *g_offline, g_folder);
  sample.setPrompts(g_prompts);
  fillSample(sample);
  exportAll(sample);
  g_good = exportedFiles();
  for (const ClientDataSet* ds : dataSetsOf(sample)) g_fields.push_back(ds->fieldDefs());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tryAs(fileNamedMost(bytes), bytes);
  return 0;
}
