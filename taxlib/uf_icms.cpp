#include "taxlib/uf_icms.h"

#include "support/query_helpers.h"
#include "taxlib/row.h"

namespace talvira {
namespace {

// The state code travels as a bound parameter rather than a quoted literal: the statement is
// prepared once per connection, and no quote in the code can change it.
const std::string kUfSql = "select * from uf where (upper(uf) = ?)";
const std::string kAliqSubstSql = "select * from UFPROD where (upper(uf) = ?) AND (CODPRO = ?) ";

}  // namespace

void tUfIcms::CarregaUf(const std::string& uf, platform::db::Connection& conexao) {
  auto query = support::AbreConsulta(conexao, kUfSql, {uf});
  Row row(*query);
  FUf = row.text("uf");
  FIcms = row.number("icms");
  FIcmsInt = row.number("icms_int");
  FIsOpPropria = row.integer("ISOPPROPRIA");
}

double tUfIcms::GetAliqSubst(std::int64_t codPro, const std::string& uf, platform::db::Connection& conexao) {
  auto query = support::AbreConsulta(conexao, kAliqSubstSql, {uf, codPro});
  try {
    return Row(*query).number("ALIQSUBST");
  } catch (const std::exception&) {
    // A missing column or a value that is not a number counts as no rate.
    return 0;
  }
}

}  // namespace talvira
