// The four calculation branches: imported products (A), petroleum derivatives (B), surgical
// articles (C) and every other product (D). Formulas are evaluated in the order written, in
// doubles, and nothing is rounded.

#include <string>

#include "platform/text/blanks.h"
#include "platform/text/numbers.h"
#include "platform/ui/message_box.h"
#include "taxlib/calculation.h"
#include "taxlib/debug_marker.h"
#include "taxlib/messages.h"
#include "taxlib/talvira.h"

namespace talvira {
namespace {

namespace text = platform::text;

// Without the blanks and control characters around it.
std::string Trimmed(std::string_view value) {
  return std::string(text::Trim(value, text::Blank::kControl));
}

// Raises x by a percentage: rate 40 on 100 gives 0.4 * 100 + 100 = 140.
double BaseST(double aliqSubstUf, double x) {
  return (aliqSubstUf / 100) * x + x;
}

// (100 - IcmsInt) / 100 divides the petroleum formulas; at 100% they have no value.
double DivideByFatorInterno(double x, double fatorInterno) {
  // Exact comparison: only an internal rate of exactly 100 makes the factor 0.
  if (fatorInterno == 0) throw UndefinedResult(messages::kIcmsInternoIndefinido);
  return x / fatorInterno;
}

double RamoImportado(const Inputs& in, const tUfIcms& uf, double aliqSubstUf) {
  const double icms = uf.GetIcms();
  const double icmsInt = uf.GetIcmsInt();
  if (in.Simples) {
    // Non-resale or a zero state rate gives 0, both here and in the non-Simples path below.
    if (!in.Revenda) return 0;
    if (aliqSubstUf == 0) return 0;
    if (in.IpiNaBase) return (icmsInt / 100) * BaseST(aliqSubstUf, in.BaseBruta);
    if (uf.IsOpPropria())
      return (icmsInt / 100) * BaseST(aliqSubstUf, in.BaseBruta) - (icms / 100) * in.BaseCalculo;
    return (icmsInt / 100) * BaseST(aliqSubstUf, in.BaseBruta);
  }
  if (!in.Revenda) return 0;
  if (aliqSubstUf == 0) return 0;
  if (in.IpiNaBase) return (icmsInt / 100) * BaseST(aliqSubstUf, in.BaseBruta) - (icms / 100) * in.BaseBruta;
  if (DebugMarkerExists()) {
    platform::ui::showMessage(text::FormatDouble(in.BaseCalculo));
    return -13;
  }
  // Example: icmsInt 18, rate 40, BaseBruta 100, icms 12, BaseCalculo 90 gives 0.18 * 140 - 0.12 *
  // 90 = 14.4.
  return (icmsInt / 100) * BaseST(aliqSubstUf, in.BaseBruta) - (icms / 100) * in.BaseCalculo;
}

double RamoDerivPetroleo(const Inputs& in, const tUfIcms& uf, double aliqSubstUf) {
  const double icms = uf.GetIcms();
  // An internal ICMS of 17 gives a factor of 0.83.
  const double fatorInterno = (100 - uf.GetIcmsInt()) / 100;
  if (in.MesmaUf) {
    if (!in.Revenda) return 0;
    const double baseST = BaseST(aliqSubstUf, in.BaseBruta);
    // The same state works from BaseBruta and also subtracts the store's own ICMS on BaseCalculo;
    // other states below use BaseCalculo alone.
    return (DivideByFatorInterno(baseST, fatorInterno) - (icms / 100) * in.BaseCalculo) - baseST;
  }
  if (in.Revenda) {
    const double baseST = BaseST(aliqSubstUf, in.BaseCalculo);
    return DivideByFatorInterno(baseST, fatorInterno) - baseST;
  }
  // Non-resale to another state: BaseCalculo 100 with factor 0.83 gives 100 / 0.83 - 100, about
  // 20.48.
  return DivideByFatorInterno(in.BaseCalculo, fatorInterno) - in.BaseCalculo;
}

double RamoCirurgico(const Inputs& in, const tUfIcms& uf, std::int32_t codPro,
                     platform::db::Connection& conexao) {
  // The CST is trimmed, so " 060" matches, but "60" does not.
  if (Trimmed(in.Cst) != "060") return 0;
  if ((in.MesmaUf && in.Revenda) || (!in.MesmaUf && uf.IsOpPropria())) {
    // The rate is looked up only when this branch computes an amount, unlike A and B.
    const double aliqSubstUf = tUfIcms::GetAliqSubst(codPro, Trimmed(uf.GetUf()), conexao);
    return (uf.GetIcmsInt() / 100) * BaseST(aliqSubstUf, in.BaseBruta) -
           (uf.GetIcms() / 100) * in.BaseCalculo;
  }
  return 0;
}

double RamoOutros(const Inputs& in, const tUfIcms& uf) {
  if (!in.TemAliquota) return 0;
  if (in.MesmaUf || !in.Juridica || in.Publico) return 0;
  const double icms = uf.GetIcms();
  const double icmsInt = uf.GetIcmsInt();
  // Uses the product's own rate, not the state's: icmsInt 18, rate 30, Valor 100, icms 12 gives
  // 0.18 * 130 - 12 = 11.4.
  if (in.Revenda)
    return (icmsInt / 100) * ((in.AliqProduto / 100) * in.Valor + in.Valor) - (icms / 100) * in.Valor;
  return (icmsInt / 100) * in.Valor - (icms / 100) * in.Valor;
}

}  // namespace

double CalculaRamo(const Inputs& in, const tUfIcms& uf, std::int32_t codPro,
                   platform::db::Connection& conexao) {
  // Flags are tried in this order, so an imported product goes through A even if also marked
  // petroleum or surgical. A and B look up the state rate before knowing whether they return 0.
  if (in.Importado) return RamoImportado(in, uf, tUfIcms::GetAliqSubst(codPro, Trimmed(uf.GetUf()), conexao));
  if (in.DerivPetroleo)
    return RamoDerivPetroleo(in, uf, tUfIcms::GetAliqSubst(codPro, Trimmed(uf.GetUf()), conexao));
  if (in.Cirurgico) return RamoCirurgico(in, uf, codPro, conexao);
  return RamoOutros(in, uf);
}

}  // namespace talvira
