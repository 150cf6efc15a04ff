#pragma once
// The rule set of one rule editor: decisions, totalizers, expressions and the SQL texts of the
// documents, held in in-memory datasets; stored in and loaded from the host's rule tables, and
// exported to and imported from the rule files in the folder regrasNF beside the executable.
//
// The product rule set also holds the expedition texts (cdsSQLEXP); the services rule set has
// its own tables and files and no expedition texts.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/rules/prompts.h"
#include "configurator/rules/rule_table_map.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"

namespace platform::ui {
class GridColumns;
}

namespace configurator {

enum class RuleKind { Product, Services };

// Storing the rules failed: the tables keep the rules stored before. `row` names the row whose
// statement the server refused ("linha 3" of its grid, "CODREGRA 1" of the texts), or is empty.
class RuleStorageError : public std::runtime_error {
 public:
  RuleStorageError(std::string table, std::string row, std::string serverMessage);
  const std::string& table() const { return table_; }
  const std::string& row() const { return row_; }
  const std::string& serverMessage() const { return serverMessage_; }

 private:
  std::string table_;
  std::string row_;
  std::string serverMessage_;
};

// The rule set was not stored, and the tables were not touched: it holds nothing that was loaded,
// imported or typed, or one of its datasets is closed. The text says which.
class RuleStoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text of the rule tables longer than the field that holds it in the window, which the load cut
// to the field's size.
struct CutText {
  std::string table;
  std::string row;  // as its columns name it: "CODCALC 10, ORDEM 2, NOME 'ICMS'"
  std::string column;
  std::size_t length = 0;   // of the stored text, blanks at its end not counted
  std::size_t size = 0;     // of the field
  bool runs = false;        // a formula or a field name, which the engine runs; else a name of its row
  int line = 0;             // of the row in its grid, right after the load
  std::uint64_t rowId = 0;  // of the row in its dataset
  std::string kept;         // what the field kept
};

// A table whose rows the server returns in an order of its own (a table with a clustered key),
// whatever the order they are written in. The store kept them so; the next load shows them in the
// reverse of the server's order.
struct ServerOrder {
  std::string table;
  std::vector<int> lines;  // the rows' lines in the grid at the store, in the order the next load shows
};

class RuleSet {
 public:
  // ruleFolder ends with "/"; the editors use the program folder + "regrasNF/".
  RuleSet(RuleKind kind, platform::db::Connection& connection, std::string ruleFolder);
  RuleSet(RuleKind kind, platform::db::Connection& connection);
  ~RuleSet();

  RuleKind kind() const { return kind_; }
  const std::string& ruleFolder() const { return ruleFolder_; }
  // Who answers the export question; the boxes of platform/ui unless set otherwise.
  void setPrompts(Prompts& prompts) { prompts_ = &prompts; }

  platform::dataset::ClientDataSet& cdsDecisoes() { return cdsDecisoes_; }
  platform::dataset::ClientDataSet& cdsTotais() { return cdsTotais_; }
  // The expressions as edited, exported and imported.
  platform::dataset::ClientDataSet& cdsFormItens() { return cdsFormItens_; }
  // The expressions the engine runs: those of cdsFormItens, taken before each calculation.
  platform::dataset::ClientDataSet& cdsSimuFormItens() { return cdsSimuFormItens_; }
  // Makes cdsSimuFormItens hold the rows of cdsFormItens as they are shown, in the order shown (a
  // row being edited is posted first; a closed cdsFormItens gives none). Its filter is switched
  // off; a sort chosen on it stays.
  void takeEditedExpressions();
  platform::dataset::ClientDataSet& cdsSql() { return cdsSql_; }
  // Product rule set only; null for services.
  platform::dataset::ClientDataSet* cdsSQLEXP() { return cdsSQLEXP_.get(); }

  // The statements that GravaRegrasBanco runs, in order: the deletes, then one insert per row,
  // each table's rows from the last one shown to the first. Walks the datasets, leaving each on its
  // last row. A closed dataset gives no inserts.
  struct StoreStatement {
    std::string table;
    std::string sql;
    std::string row;  // as RuleStorageError names it
    int line = 0;     // of a row of the decisions, totalizers or expressions in its grid
    // For a row of the decisions, totalizers or expressions, whose order counts: its values as the
    // server gives them back (whole numbers as decimal text), for the check that it kept its place.
    std::vector<std::string> values = {};
  };
  std::vector<StoreStatement> storeStatements();

  // A grid that shows a rule dataset, as a person knows it: its name (its tab) and its columns,
  // bound to the dataset.
  struct ShownGrid {
    std::string_view name;
    platform::ui::GridColumns& columns;
  };
  // What storing asks before it replaces the rule tables, in one Yes/No question (default No):
  // whether to replace stored rules with those of a rule set that was neither loaded, imported nor
  // stored since it was made (the tables hold rows: the counts, and each stored text that would
  // become empty); whether to empty a stored select text of the orders or expeditions (in any rule
  // set); whether to store the rows of a grid sorted by a title in that order. False: the answer
  // was No, and the rule tables are as they were. Refuses first, and posts the pending edits, as
  // GravaRegrasBanco does. Stores nothing itself.
  bool askBeforeStoring(const std::vector<ShownGrid>& grids);

  // Replaces the rows of the rule tables by the rule datasets, all in one transaction, so that the
  // next load shows each dataset's rows in the order shown now; where the server keeps an order of
  // its own, the rows are stored all the same and serverOrders() says so. New rows left blank are
  // dropped and every other pending edit is posted first. On any failure everything is rolled back
  // and RuleStorageError names the table, the row and the reason (the server's text, or a value
  // that does not come back as it was written). Refused (RuleStoreRefused, nothing touched) while
  // nothing but blanks was typed into a rule set that was neither loaded, imported nor stored since
  // it was made, while a rule dataset is closed, or while a row holds a text that the load cut and
  // that nobody has changed since. Asks nothing.
  void GravaRegrasBanco();
  // The tables that the last successful store kept in the server's own order.
  const std::vector<ServerOrder>& serverOrders() const { return serverOrders_; }
  // Replaces the content of the rule datasets by the rule tables. Each dataset ends up with the
  // rows in the reverse of the order the server returned them, the last one current.
  void ObtemRegrasBanco();
  // The texts that the last load cut to the size of their fields, in the order it read them. An
  // import or a store forgets them.
  const std::vector<CutText>& textsCut() const { return textsCut_; }

  // Asks for confirmation; on Yes posts pending edits and writes the rule files (existing files are
  // overwritten). False when the answer was No: nothing was posted or written.
  bool exportRuleFiles();
  // Reads every rule file, then replaces the datasets' rows by theirs. A file that is missing or
  // does not fit its dataset raises FileError before any dataset changes.
  void importRuleFiles();

  // The rules were changed (rows posted, pending or deleted, or imported from the files) since
  // they were last loaded from the database or stored, or since the rule set was made. Moving and
  // sorting are no change.
  bool edited() const;

 private:
  RuleKind kind_;
  platform::db::Connection& connection_;
  std::string ruleFolder_;
  // The datasets that are stored, exported and imported.
  std::vector<const platform::dataset::ClientDataSet*> ruleDataSets() const;
  // The tables of the decisions, totalizers and expressions, in the order they are stored.
  std::array<GridTable, 3> gridTables();
  // What the datasets hold now is what was loaded or stored: edited() is false from here.
  void takeAsUnchanged();
  void fillFromTables();
  // Posts the pending edit of every rule dataset, in the order of the rule files.
  void postPendingEdits();
  // Before anything is asked or stored: drops each new row whose fields are all blank, as Esc
  // would, and posts every other pending edit; then refuses (RuleStoreRefused) what must not be
  // stored: a closed dataset, a rule set that was neither loaded, imported nor stored and into which
  // nothing but blanks was typed, or a row that holds a text as the load cut it.
  void refuseStoring();
  // Inserts one row before the current one, each field taken as text from its column; notes the
  // texts that the fields cut.
  void loadRow(platform::dataset::ClientDataSet& ds, const platform::db::Query& query, const char* table,
               std::span<const ColumnField> columns, bool noteCuts = true,
               const std::function<void()>& beforePost = {});
  // The rows that still hold a text as the load cut it, as a refusal lists them. Puts each
  // dataset's current row back.
  std::string uneditedCutRows();
  // After the inserts, inside the store's transaction: the rows of each ordered table come back
  // with the values written and in the order written (rewritten when the server placed them
  // otherwise), or the table keeps an order of its own. Raises RuleStorageError otherwise.
  void checkReadBack(const std::vector<StoreStatement>& statements);

  Prompts* prompts_ = &boxPrompts();
  std::vector<std::uint64_t> unchangedRevisions_;  // of ruleDataSets(), at the last takeAsUnchanged
  bool loadedOrStored_ = false;                    // since it was made, a load, import or store succeeded
  std::vector<CutText> textsCut_;
  std::vector<ServerOrder> serverOrders_;
  platform::dataset::ClientDataSet cdsDecisoes_{"cdsDecisoes"};
  platform::dataset::ClientDataSet cdsTotais_{"cdsTotais"};
  platform::dataset::ClientDataSet cdsFormItens_{"cdsFormItens"};
  platform::dataset::ClientDataSet cdsSimuFormItens_{"cdsSimuFormItens"};
  platform::dataset::ClientDataSet cdsSql_{"cdsSql"};
  std::unique_ptr<platform::dataset::ClientDataSet> cdsSQLEXP_;
};

}  // namespace configurator
