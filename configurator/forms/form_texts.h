/*
 * Captions, button texts, tab titles, labels and help memos of the rule editors, simulators and
 * rule viewer, stored as Windows-1252 bytes; the windows pass each through fromWindows1252 before
 * showing it. Non-ASCII letters are hex escapes, so a literal is split wherever an escape would be
 * followed by a letter that is also a hex digit. Each help memo is a fixed-size array with one
 * entry per memo line, which helpMemo joins with newlines.
 */
#pragma once
// The texts of the windows (Windows-1252): captions, buttons, tabs, labels and help memos.

#include <array>
#include <string_view>

namespace configurator::forms::texts {

// --- rule editors ---------------------------------------------------------------------------------

inline constexpr std::string_view kProductEditorCaption = "Gerador de regras para a NotaFiscal";
inline constexpr std::string_view kServicesEditorCaption = "Regras para Nota de Servi\xE7os";

// The product and services pairs differ only in the case of "Regras"; TfrmKovrel uses the Product
// pair for Button1 and Button2.
inline constexpr std::string_view kGravaProduct = "Grava Regras no banco de dados";
inline constexpr std::string_view kObtemProduct = "Obt\xE9m Regras no banco de dados";
inline constexpr std::string_view kGravaServices = "Grava regras no banco de dados";
inline constexpr std::string_view kObtemServices = "Obt\xE9m regras no banco de dados";
// Caption of Button6, whose handler each editor overrides to open its simulator.
inline constexpr std::string_view kSimular = "Simular C\xE1lculos";
// Captions of btCarregar and btSalvar, which call importRuleFiles and exportRuleFiles on the
// core's rule set.
inline constexpr std::string_view kImporta = "Importa as Regras ( XMLS )";
inline constexpr std::string_view kExporta = "Exporta as regras ( XMLS )";
inline constexpr std::string_view kRegrasServicos = "Regras de Servi\xE7os";

// Tab titles in the order TfrmKovrel adds its eight tabs; the two EXP titles name the expedition
// SQL tabs bound to cdsSQLEXP.
inline constexpr std::string_view kTabSqlMestre = "SQL Mestre";
inline constexpr std::string_view kTabSqlItens = "SQL Itens";
// The literal is split right after the escape: written as "\xF5es", the "e" would be read as
// another hex digit of the escape, making one value too large for a char instead of that byte
// followed by "es".
inline constexpr std::string_view kTabDecisoes =
    "Decis\xF5"
    "es";
inline constexpr std::string_view kTabTotalizadores = "Totalizadores";
inline constexpr std::string_view kTabExpressoes =
    "Express\xF5"
    "es";
inline constexpr std::string_view kTabUltimaDecisao = "Ultima Decisao";
inline constexpr std::string_view kTabSqlMestreExp = "SQL Mestre EXP";
inline constexpr std::string_view kTabSqlItensExp = "SQL Itens EXP";

// Labels over a master SQL tab's two update memos: kUpdateVenda or kUpdateExpedicao over the
// cmdUpMestre memo, kUpdateItens over the cmdUpItem memo.
inline constexpr std::string_view kUpdateVenda = "Update para a Venda";
inline constexpr std::string_view kUpdateItens = "Update para os Itens";
inline constexpr std::string_view kUpdateExpedicao = "Update para a Expedi\xE7\xE3o";

// "Totalizadores": five lines with a blank line between each two.
inline constexpr std::array<std::string_view, 9> kTotalizadoresHelp = {
    "Esses totalizadores ser\xE3o executados depois das express\xF5"
    "es de itens e antes das express\xF5"
    "es de OS",
    "",
    "Campo nome identifca o conjunto de c\xE1lculos que ser\xE1 executado",
    "",
    "Campo CodCalc \xE9 a identifica\xE7\xE3o desse conjunto",
    "",
    "CampoOs \xE9 o campo destino, o que vai receber o valor totalizado",
    "",
    "CampoItem \xE9 o campo do item que ser\xE1 somado",
};

// "Expressões" of the product editor; the simulators show it with line 15 unindented.
inline constexpr std::array<std::string_view, 20> kExpressoesHelpProduct = {
    "Executa primeiro as express\xF5"
    "es de itens, depois os totalizadores, depois as express\xF5"
    "es de Os",
    "",
    "Campo ordem \xE9 a ordem em que ser\xE3o feitos os c\xE1lculos",
    "   ",
    "Campo nome identifca o conjunto de c\xE1lculos que ser\xE1 executado",
    "",
    "Campo CodCalc \xE9 a identifica\xE7\xE3o desse conjunto",
    "Executado ap\xF3s os totalizadores",
    "",
    "O campo Os_Item identifica se ser\xE1 c\xE1lculado um valor para o OS (1) ou um valor de campo de Item "
    "(2)",
    "",
    "O campo \"Campo\" identifca qual campo ter\xE1 seu valor c\xE1lculado",
    "",
    "",
    "  No campo f\xF3rmula:",
    "   I.campo para campos do item",
    "   O.campo para campos da OS",
    "",
    "",
    "A f\xF3rmula n\xE3o pode conter o ponto",
};

// The services variant has 16 lines against the product's 20, with the CodCalc lines merged and
// fewer blank lines. A declared size larger than the number of initializers still compiles, and
// the extra entries are empty views that show as blank lines at the end of the memo; a smaller
// size fails to compile.
inline constexpr std::array<std::string_view, 16> kExpressoesHelpServices = {
    "Executa primeiro as express\xF5"
    "es de itens, depois os totalizadores, depois as express\xF5"
    "es de Os",
    "",
    "Campo ordem \xE9 a ordem em que ser\xE3o feitos os c\xE1lculos",
    "   ",
    "Campo nome identifca o conjunto de c\xE1lculos que ser\xE1 executado",
    "Campo CodCalc \xE9 a identifica\xE7\xE3o desse conjunto executado ap\xF3s os totalizadores",
    "",
    "O campo Os_Item identifica se ser\xE1 c\xE1lculado um valor para o OS (1) ou um valor de campo de Item "
    "(2)",
    "",
    "O campo \"Campo\" identifca qual campo ter\xE1 seu valor c\xE1lculado",
    "",
    "No campo f\xF3rmula:",
    "   I.campo para campos do item",
    "   O.campo para campos da OS",
    "",
    "A f\xF3rmula n\xE3o pode conter o ponto",
};

inline constexpr std::string_view kExpressoesHelpSimulatorLine15 = "No campo f\xF3rmula:";

// --- simulators -----------------------------------------------------------------------------------

inline constexpr std::string_view kProductSimulatorCaption = "Simular C\xE1lculo";
inline constexpr std::string_view kServicesSimulatorCaption = "Simular C\xE1lculo Servi\xE7o";
// Tab titles, number labels and button captions of the simulators; TfrmSimulaCalc builds its
// Expedição tab from kTabExpedicao, kNumeroExpedicao, kAbrirExpedicao and kSimulaCalculo.
inline constexpr std::string_view kTabVenda = "Venda";
inline constexpr std::string_view kTabExpedicao = "Expedi\xE7\xE3o";
inline constexpr std::string_view kNumeroVenda = "N\xBA Venda";
inline constexpr std::string_view kNumeroExpedicao = "N\xBA Expedi\xE7\xE3o";
inline constexpr std::string_view kAbrirOs = "Abrir Comandos de Venda /Os";
inline constexpr std::string_view kAbrirExpedicao = "Abrir Comandos de Expedi\xE7\xE3o";
inline constexpr std::string_view kSimulaCalculo = "Simula Calculo";
inline constexpr std::string_view kDecisao = "Decis\xE3o:";
inline constexpr std::string_view kSalvarTabelas = "Salvar Tabelas";
// Said when "Salvar Tabelas" (simulators and rule viewer) has saved every layout.
inline constexpr std::string_view kTabelasSalvas = "As colunas das tabelas foram salvas.";

// The layouts of the simulators' grids, in the folder Dados/Cols beside the executable.
inline constexpr std::string_view kLayoutItens = "GridColsKovrelItens";
inline constexpr std::string_view kLayoutMestre = "GridColsKovrelMestre";
inline constexpr std::string_view kLayoutExpres = "GridColsKovrelExpres";
// TfrmSimulaCalc passes the three names above to SimulatorWindow in the order Itens, Mestre,
// Expres; the three below differ from them only by the suffix "serv".
inline constexpr std::string_view kLayoutItensServ = "GridColsKovrelItensserv";
inline constexpr std::string_view kLayoutMestreServ = "GridColsKovrelMestreserv";
inline constexpr std::string_view kLayoutExpresServ = "GridColsKovrelExpresserv";

// --- rule viewer ----------------------------------------------------------------------------------

inline constexpr std::string_view kViewerCaption = "Ver regra utilizada";
inline constexpr std::string_view kRegraUtilizada = "Regra utilizada :";
inline constexpr std::string_view kProdutosSemRegra =
    "Produtos que n\xE3o se enquadraram em nenhuma Regra de Tributa\xE7\xE3o:";

}  // namespace configurator::forms::texts
