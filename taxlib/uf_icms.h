#pragma once
// ICMS figures of one Brazilian state, from the host's table `uf`, and the lookup of a product's
// substitution rate in a state, from `UFPROD`.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace talvira {

class tUfIcms {
 public:
  // Loads the row of `uf` whose upper-cased code equals `uf` (pass it in upper case). With no
  // such row the record holds the empty text and zeros. Query errors and a missing column pass
  // to the caller.
  void CarregaUf(const std::string& uf, platform::db::Connection& conexao);

  // Substitution rate in percent of product `codPro` in state `uf`; 0 when there is no row, the
  // value is null or cannot be read. Errors opening the query pass to the caller.
  static double GetAliqSubst(std::int64_t codPro, const std::string& uf, platform::db::Connection& conexao);

  const std::string& GetUf() const { return FUf; }
  double GetIcms() const { return FIcms; }
  double GetIcmsInt() const { return FIcmsInt; }
  bool IsOpPropria() const { return FIsOpPropria == 1; }

 private:
  std::string FUf;
  double FIcms = 0;
  double FIcmsInt = 0;
  std::int64_t FIsOpPropria = 0;
};

}  // namespace talvira
