// Reads the product, the store and the customer, runs the checks and hands over to the branch of
// the product. Each dataset lives only while its values are read; the unique_ptr releases it on
// every path, throws included.

#include <cmath>

#include "platform/text/blanks.h"
#include "platform/text/letter_case.h"
#include "platform/ui/message_box.h"
#include "support/query_helpers.h"
#include "taxlib/calculation.h"
#include "taxlib/messages.h"
#include "taxlib/row.h"
#include "taxlib/talvira.h"

namespace talvira {
namespace {

// The codes travel as bound parameters, so each statement is prepared once per connection.
const std::string kProdutoSql = "Select * from produtos where codpro = ?";
const std::string kLojaSql = "Select * from lojas where codloja = ?";
const std::string kClienteSql = "Select * from Clientes where codcli = ?";
const std::string kSimplesSql =
    "SELECT ISSIMPLES FROM LOJAS WHERE (CODLOJA = ?) and (COALESCE(ISSIMPLES,0) = 1)";

struct Cliente {
  std::string UfCliente;
  std::int64_t TipoPessoa = -1;
  std::int64_t OrgaoPublico = -1;
};

void LeProduto(platform::db::Connection& conexao, const Arguments& args, bool waiver, Inputs& in) {
  auto query = support::AbreConsulta(conexao, kProdutoSql, {std::int64_t{args.CodPro}});
  if (query->eof() && !waiver) throw NotFound(messages::kProdutoNaoEncontrado);
  Row row(*query);
  in.Importado = row.integer("ISIMPORTADO") > 0;
  in.AliqProduto = row.number("ALIQ_SUBST");

  double valorSemPercentual = args.Valor;
  if (args.PercIncluso != 0) {
    const double divisor = args.PercIncluso / 100 + 1;
    if (divisor == 0) throw UndefinedResult(messages::kPercInclusoIndefinido);
    valorSemPercentual = args.Valor / divisor;
  }
  const double parcelaInclusa = args.Valor - valorSemPercentual;

  in.IpiNaBase = row.number("TRIBUTAIPI") > 0;
  in.BaseCalculo = (args.Valor - parcelaInclusa) + args.ValorAdicional;
  in.BaseBruta = in.BaseCalculo + parcelaInclusa;

  in.Cirurgico = row.integer("ISARTCIRURGICO") == 1;
  in.DerivPetroleo = row.integer("ISDERIVPETROLEO") == 1;
  in.Cst = row.text("CST");
}

std::string LeUfLoja(platform::db::Connection& conexao, const Arguments& args, bool waiver) {
  auto query = support::AbreConsulta(conexao, kLojaSql, {std::int64_t{args.CodLoja}});
  if (query->eof() && !waiver) throw NotFound(messages::kLojaNaoEncontrada);
  return Row(*query).text("UF");
}

Cliente LeCliente(platform::db::Connection& conexao, const Arguments& args, bool waiver) {
  auto query = support::AbreConsulta(conexao, kClienteSql, {std::int64_t{args.CodCli}});
  if (query->eof() && !waiver) throw NotFound(messages::kClienteNaoEncontrado);
  Row row(*query);
  Cliente cliente;
  cliente.UfCliente = row.text("UF");
  cliente.TipoPessoa = row.integer("FisJur", -1);
  cliente.OrgaoPublico = row.integer("isorgpublico", -1);
  return cliente;
}

// The first check that fails shows its message; the call then returns 0.
const char* FailedCheck(const std::string& ufLoja, const Cliente& cliente, const Arguments& args) {
  if (platform::text::Trim(ufLoja, platform::text::Blank::kControl).empty()) return messages::kUfLojaVazia;
  if (platform::text::Trim(cliente.UfCliente, platform::text::Blank::kControl).empty())
    return messages::kUfClienteVazia;
  if (args.TipoMovimento == -1) return messages::kTipoMovimentoNaoInformado;
  if (cliente.TipoPessoa == -1) return messages::kTipoPessoaNaoInformado;
  return nullptr;
}

}  // namespace

double CalculaICMSSUBST(platform::db::Connection& conexao, const Arguments& args) {
  const bool waiver = args.IgnoraValidacao == 1;

  Inputs in;
  in.Valor = args.Valor;
  LeProduto(conexao, args, waiver, in);
  const std::string ufLoja = LeUfLoja(conexao, args, waiver);
  const Cliente cliente = LeCliente(conexao, args, waiver);

  in.TemAliquota = in.AliqProduto > 0;
  in.Simples = support::ExisteRegistro(conexao, kSimplesSql, {std::int64_t{args.CodLoja}});

  if (!waiver) {
    if (const char* message = FailedCheck(ufLoja, cliente, args)) {
      platform::ui::showError(message);
      return 0;
    }
  }

  in.MesmaUf = ufLoja == cliente.UfCliente;
  in.Juridica = cliente.TipoPessoa == 2;
  in.Publico = cliente.OrgaoPublico == 1;
  in.Revenda = args.TipoMovimento == 1;

  tUfIcms uf;
  uf.CarregaUf(platform::text::UpperCase(cliente.UfCliente, platform::text::Letters::kAscii), conexao);

  const double result = CalculaRamo(in, uf, args.CodPro, conexao);
  // Extreme amounts or rates can still overflow; the host gets an error, never inf or NaN.
  if (!std::isfinite(result)) throw UndefinedResult(messages::kResultadoIndefinido);
  return result;
}

}  // namespace talvira
