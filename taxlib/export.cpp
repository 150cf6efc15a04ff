// The library's only exported symbol. Everything else stays local to the library (hidden
// visibility and the version script talvira.map).

#include "taxlib/calculation.h"
#include "taxlib/talvira.h"

// Exported with C linkage and plain integer and double arguments, so the host finds it under the
// unmangled name and calls it through CalculaICMSSUBSTFn; its signature and TALVIRA_CALL must stay
// identical to that pointer type.
extern "C" __attribute__((visibility("default"))) double TALVIRA_CALL
CalculaICMSSUBST(platform::db::Connection& Conexao, std::int32_t CodPro, std::int32_t CodLoja,
                 std::int32_t CodCli, std::int32_t TipoMovimento, double Valor, double ValorAdicional,
                 double PercIncluso, std::int32_t IgnoraValidacao) {
  // Designated initializers must follow the struct's member order, so a reordered struct fails to
  // compile rather than silently swapping Valor and ValorAdicional.
  return talvira::CalculaICMSSUBST(Conexao, {.CodPro = CodPro,
                                             .CodLoja = CodLoja,
                                             .CodCli = CodCli,
                                             .TipoMovimento = TipoMovimento,
                                             .Valor = Valor,
                                             .ValorAdicional = ValorAdicional,
                                             .PercIncluso = PercIncluso,
                                             .IgnoraValidacao = IgnoraValidacao});
}
