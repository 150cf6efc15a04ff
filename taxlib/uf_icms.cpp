#include "taxlib/uf_icms.h"

#include <algorithm>

#include "support/query_helpers.h"
#include "taxlib/row.h"

namespace talvira {
namespace {

// The state code travels as a bound parameter rather than a quoted literal, so no quote in the code
// can change the statement. A parameter compared with a column takes the column's type, and a code
// longer than the column would fail as a truncation; compared through a cast as wide as the code
// itself, it finds no row, as the same code written as a literal would.
std::string ufIgual(const std::string& uf) {
  return "(upper(uf) = cast(? as varchar(" + std::to_string(std::max<std::size_t>(uf.size(), 1)) + ")))";
}

}  // namespace

void tUfIcms::CarregaUf(const std::string& uf, platform::db::Connection& conexao) {
  auto query = support::AbreConsulta(conexao, "select * from uf where " + ufIgual(uf), {uf});
  Row row(*query);
  FUf = row.text("uf");
  FIcms = row.number("icms");
  FIcmsInt = row.number("icms_int");
  FIsOpPropria = row.integer("ISOPPROPRIA");
}

double tUfIcms::GetAliqSubst(std::int64_t codPro, const std::string& uf, platform::db::Connection& conexao) {
  auto query = support::AbreConsulta(
      conexao, "select * from UFPROD where " + ufIgual(uf) + " AND (CODPRO = ?) ", {uf, codPro});
  try {
    return Row(*query).number("ALIQSUBST");
  } catch (const std::exception&) {
    // A missing column or a value that is not a number counts as no rate.
    return 0;
  }
}

}  // namespace talvira
