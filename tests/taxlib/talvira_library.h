#pragma once
// The built libtalvira.so, loaded the way a host loads it: dlopen and a lookup by name. It stays
// loaded for the life of the test process (exceptions it threw may outlive a call).

#include <functional>
#include <string>

#include "taxlib/talvira.h"

namespace taxlib_test {

talvira::CalculaICMSSUBSTFn CalculaICMSSUBST();

// The arguments of one call, with the defaults of a plain resale.
struct Call {
  int codPro = 0;
  int codLoja = 0;
  int codCli = 0;
  int tipoMovimento = 1;
  double valor = 100;
  double valorAdicional = 0;
  double percIncluso = 0;
  int ignoraValidacao = 0;
};

double Calcula(platform::db::Connection& connection, const Call& call);

// Runs `call` and returns what it wrote to stderr (where boxes go without a Qt application).
std::string StderrOf(const std::function<void()>& call);

}  // namespace taxlib_test
