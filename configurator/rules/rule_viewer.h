#pragma once
// The rule viewer without its window: for one order, each product item that carries a calculation
// code with the rule that the stored product decisions give it now, split into the five
// classification columns, and the products of the order that carry none, with the classifications
// a rule would need. A window shows the two grids; nothing is written to the database.
//
// For an expedition the same two lists come from the expedition's items, and their rules from the
// expedition as the rule set's expedition selects open it.

#include <string>

#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"
#include "platform/ui/grid_columns.h"

namespace configurator {

class RuleViewer {
 public:
  // Document kind 1 = sales order, 2 = expedition. `pasta` is the program folder (ending with "/"):
  // the layouts live in its Dados/Cols, and the product editor core that FormShow creates works
  // there.
  RuleViewer(int kind, platform::db::Connection& dbxDB, std::string pasta);
  RuleViewer(const RuleViewer&) = delete;
  RuleViewer& operator=(const RuleViewer&) = delete;

  // Set by the caller: the order number as the host shows it (os), or the expedition number.
  // FormShow turns an order number into the order's key (codos); 0 when no sales order has it.
  int FNumero = 0;
  int kind() const { return kind_; }

  // The items with a rule: CODIGO, DESCRICAO, CALCAUTO, EMISSOR, PRODUTO, ICMSPROD, SUBST,
  // DESTINO, CLIENTE.
  platform::dataset::ClientDataSet& cdsRegras() { return cdsRegras_; }
  // The products without rule, as the query gives them.
  platform::dataset::ClientDataSet& cdsSemCodCalc() { return cdsSemCodCalc_; }
  // The columns of the two grids, bound to those datasets.
  platform::ui::GridColumns& DBGrid1() { return DBGrid1_; }
  platform::ui::GridColumns& DBGrid2() { return DBGrid2_; }

  // What the viewer does when it is shown, in this order: both grid layouts; the order lookup; a
  // fresh product editor core with the stored rules and the document open, which gives each item
  // that carries a code its rule; then the products without rule. An error ends it where it
  // happens, and what was done before stays.
  void FormShow();
  // "Salvar Tabelas": the layouts of DBGrid1 and then DBGrid2, replacing the files; Dados/Cols is
  // made when it is missing.
  void Button1Click();

  // Dados/Cols/ + name in the program folder.
  std::string layoutPath(const std::string& name) const;
  static const char* const kLayoutComCodCalc;  // GridColsRegraComCODCALC, DBGrid1
  static const char* const kLayoutSemCodCalc;  // GridColsRegraSemCODCALC, DBGrid2

 private:
  void CarregaColunas(platform::ui::GridColumns& grid, const std::string& name);
  void fillRules();
  void openWithoutRule();

  int kind_;
  platform::db::Connection& dbxDB_;
  std::string pasta_;
  platform::dataset::ClientDataSet cdsRegras_{"cdsRegras"};
  platform::dataset::ClientDataSet cdsSemCodCalc_{"cdsSemCodCalc"};
  platform::ui::GridColumns DBGrid1_;
  platform::ui::GridColumns DBGrid2_;
};

// The rule text that the viewer's label shows for an item: a product editor core with the stored
// rules opens the document and gives the item's rule. An order must exist with type 2 (a sale),
// else the text is empty; an expedition is opened as it is.
std::string RegraDoItemDoDocumento(int kind, int numero, const std::string& item,
                                   platform::db::Connection& dbxDB, const std::string& pasta);

}  // namespace configurator
