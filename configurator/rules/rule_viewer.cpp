/*
 * The constructor builds both datasets and their grid columns from the designed tables. FormShow
 * then loads the saved column layouts and fills cdsRegras_ one row per item, from the item query
 * and from the rule a fresh product editor core gives that item. It fills cdsSemCodCalc_ straight
 * from the without-rule query. For a sales order, fillRules replaces FNumero (the host's order
 * number) with the order's codos, which openWithoutRule then binds, so openWithoutRule has to run
 * after fillRules. RegraDoItemDoDocumento repeats the editor steps for a single item.
 */
#include "configurator/rules/rule_viewer.h"

#include <cstdint>
#include <vector>

#include "configurator/rules/editor_core.h"
#include "configurator/rules/rule_columns.h"
#include "configurator/rules/rule_viewer_queries.h"
#include "configurator/rules/sql_params.h"
#include "support/grid_layout_file.h"
#include "support/grid_sort.h"
#include "support/query_helpers.h"

namespace configurator {

using platform::dataset::ClientDataSet;
using platform::dataset::FieldDef;
using platform::dataset::FieldKind;
using platform::ui::GridColumn;

const char* const RuleViewer::kLayoutComCodCalc = "GridColsRegraComCODCALC";
const char* const RuleViewer::kLayoutSemCodCalc = "GridColsRegraSemCODCALC";

namespace {

// Document kind of a sales order; in this file every kind other than 1 takes the expedition
// branches.
constexpr int kOrder = 1;

// One designed field or grid column; declareFields uses the size, while columnsOf ignores it.
struct Designed {
  const char* field;
  int size;             // characters
  const char* caption;  // null: the field name
};

// cdsRegras: its fields, and the columns of DBGrid1 in the same order.
constexpr Designed kRegras[] = {
    {"CODIGO", 60,
     "C\xF3"
     "digo"},
    {"DESCRICAO", 160, "Produto"},
    {"CALCAUTO", 15, "Ignorar C\xE1lc. Autom\xE1tico?"},
    {"EMISSOR", 50, "Emissor"},
    {"PRODUTO", 50, "Origem"},
    {"ICMSPROD", 50, "ICMS"},
    {"SUBST", 50, "Substitui\xE7\xE3o Tribut\xE1ria"},
    {"DESTINO", 50, "Destino"},
    {"CLIENTE", 50, "Destinat\xE1rio"},
};

// cdsSemCodCalc as the query gives it (the classifications are fixed-length texts).
constexpr Designed kSemCodCalcFields[] = {
    {"Ignorar C\xE1lc. Autom\xE1tico?", 3, nullptr},
    {"Emissor", 16, nullptr},
    {"Origem", 26, nullptr},
    {"ICMS Produto", 25, nullptr},
    {"Substitui\xE7\xE3o Tribut\xE1ria", 16, nullptr},
    {"Destino", 12, nullptr},
    {"Destinat\xE1rio", 16, nullptr},
    {"CODIGO", 20, nullptr},
    {"DESCRICAO", 160, nullptr},
};

// The columns of DBGrid2: the same nine as DBGrid1, in the same order.
constexpr Designed kSemCodCalcColumns[] = {
    {"CODIGO", 0,
     "C\xF3"
     "digo"},
    {"DESCRICAO", 0, "Produto"},
    {"Ignorar C\xE1lc. Autom\xE1tico?", 0, nullptr},
    {"Emissor", 0, nullptr},
    {"Origem", 0, nullptr},
    {"ICMS Produto", 0, "ICMS"},
    {"Substitui\xE7\xE3o Tribut\xE1ria", 0, nullptr},
    {"Destino", 0, nullptr},
    {"Destinat\xE1rio", 0, nullptr},
};

// Builds one grid column per entry, in array order; a null caption leaves titleCaption at
// GridColumn's default.
template <std::size_t N>
std::vector<GridColumn> columnsOf(const Designed (&designed)[N]) {
  std::vector<GridColumn> columns;
  for (const Designed& d : designed) {
    GridColumn c;
    c.fieldName = d.field;
    if (d.caption != nullptr) c.titleCaption = d.caption;
    columns.push_back(std::move(c));
  }
  return columns;
}

// Declares every entry as a String field of its size, in array order.
template <std::size_t N>
void declareFields(ClientDataSet& dataSet, const Designed (&designed)[N]) {
  for (const Designed& d : designed) dataSet.addField(FieldDef{d.field, FieldKind::String, d.size});
}

}  // namespace

RuleViewer::RuleViewer(int kind, platform::db::Connection& dbxDB, std::string pasta)
    : kind_(kind),
      dbxDB_(dbxDB),
      pasta_(std::move(pasta)),
      DBGrid1_(columnsOf(kRegras)),
      DBGrid2_(columnsOf(kSemCodCalcColumns)) {
  // cdsRegras_ gets its fields and is created here, because fillRules inserts into it without
  // declaring anything.
  declareFields(cdsRegras_, kRegras);
  cdsRegras_.createDataSet();
  // Declared before the query fills it, so that a sort restored from a layout holds once it does.
  declareFields(cdsSemCodCalc_, kSemCodCalcFields);
  // The grids are bound only after both datasets have their fields.
  DBGrid1_.setDataSet(&cdsRegras_);
  DBGrid2_.setDataSet(&cdsSemCodCalc_);
}

std::string RuleViewer::layoutPath(const std::string& name) const {
  return pasta_ + "Dados/Cols/" + name;
}

void RuleViewer::CarregaColunas(platform::ui::GridColumns& grid, const std::string& name) {
  support::CarregaColunasGrid(grid, layoutPath(name));
}

void RuleViewer::FormShow() {
  CarregaColunas(DBGrid1_, kLayoutComCodCalc);
  CarregaColunas(DBGrid2_, kLayoutSemCodCalc);
  fillRules();
  openWithoutRule();
}

void RuleViewer::fillRules() {
  // For an expedition the number stays as the caller set it and is used both to open the document
  // and as the query key.
  std::int64_t numero = FNumero;
  if (kind_ == kOrder) {
    // Only a sale has rules to show; any other number leaves both lists empty.
    auto lookup = support::AbreConsulta(dbxDB_, kViewerOrderLookup, {std::int64_t{FNumero}});
    const bool found = !lookup->eof();
    // Both later queries bind FNumero, so it becomes the key: order number 150 with codos 9 opens
    // the editor on "150" and the queries on 9.
    FNumero = found ? static_cast<int>(lookup->fieldByName("codos").asInteger()) : 0;
    numero = found ? lookup->fieldByName("os").asInteger() : 0;
  }

  // The stored rules are read before the document is opened, and each item's rule is asked of that
  // same editor.
  EditorCore editor(RuleKind::Product, dbxDB_, nullptr, pasta_);
  editor.ObtemRegrasBanco();
  if (kind_ == kOrder)
    editor.AbreOS(std::to_string(numero));
  else
    editor.AbreExpedicao(std::to_string(numero));

  // Only items that carry a calculation code come back; numitem is the key that the editor's rule
  // lookup takes.
  auto items = support::AbreConsulta(dbxDB_, ItemRuleQuery(kind_), {std::int64_t{FNumero}});
  for (; !items->eof(); items->next()) {
    const std::string item = items->fieldByName("numitem").asString();
    const std::string regra = kind_ == kOrder ? editor.RegraDoItem(item) : editor.RegraDoItemExpedicao(item);
    // The rule gives five of the columns; CLIENTE, DESCRICAO, CALCAUTO and CODIGO come from the
    // query row instead.
    const RuleColumns columns = DivideRegra(regra);
    // Each item is inserted and posted as its own row; an error in between stops filling with the
    // earlier rows kept.
    cdsRegras_.insert();
    cdsRegras_.fieldByName("CODIGO").setString(items->fieldByName("codigo").asString());
    cdsRegras_.fieldByName("EMISSOR").setString(columns.emissor);
    cdsRegras_.fieldByName("PRODUTO").setString(columns.produto);
    cdsRegras_.fieldByName("ICMSPROD").setString(columns.icmsprod);
    cdsRegras_.fieldByName("SUBST").setString(columns.subst);
    cdsRegras_.fieldByName("DESTINO").setString(columns.destino);
    cdsRegras_.fieldByName("CLIENTE").setString(items->fieldByName("Destinatario").asString());
    cdsRegras_.fieldByName("DESCRICAO").setString(items->fieldByName("descricao").asString());
    cdsRegras_.fieldByName("CALCAUTO").setString(items->fieldByName("calc_auto").asString());
    cdsRegras_.post();
  }
}

void RuleViewer::openWithoutRule() {
  // The query names its parameter ":cod"; ParameterizedSql turns it into '?' and values() gives
  // the bound value in placeholder order.
  ParameterizedSql sql(WithoutRuleQuery(kind_));
  sql.setParam("cod", std::int64_t{FNumero});
  // Closed before filling, so it holds only this query's rows.
  cdsSemCodCalc_.close();
  auto query = support::AbreConsulta(dbxDB_, sql.text(), sql.values());
  cdsSemCodCalc_.fillFromQuery(*query);
}

void RuleViewer::Button1Click() {
  support::saveColumnLayout(DBGrid1_, layoutPath(kLayoutComCodCalc));
  support::saveColumnLayout(DBGrid2_, layoutPath(kLayoutSemCodCalc));
}

std::string RegraDoItemDoDocumento(int kind, int numero, const std::string& item,
                                   platform::db::Connection& dbxDB, const std::string& pasta) {
  EditorCore editor(RuleKind::Product, dbxDB, nullptr, pasta);
  editor.ObtemRegrasBanco();
  const std::string n = std::to_string(numero);
  if (kind == kOrder) {
    // Only a sale (type 2) is opened; for any other number the result is empty and the editor
    // never opens a document.
    if (!support::ExisteRegistro(dbxDB, "select codos from os where tipo = 2 and os = " + n)) return {};
    editor.AbreOS(n);
    return editor.RegraDoItem(item);
  }
  // An expedition is opened without first checking that it exists.
  editor.AbreExpedicao(n);
  return editor.RegraDoItemExpedicao(item);
}

}  // namespace configurator
