#pragma once
// The tax-substitution calculation behind the export CalculaICMSSUBST.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"
#include "taxlib/uf_icms.h"

namespace talvira {

struct Arguments {
  std::int32_t CodPro = 0;
  std::int32_t CodLoja = 0;
  std::int32_t CodCli = 0;
  std::int32_t TipoMovimento = 0;
  double Valor = 0;
  double ValorAdicional = 0;
  double PercIncluso = 0;
  std::int32_t IgnoraValidacao = 0;
};

// What the branches work on: the values read from the host database and those derived from them.
struct Inputs {
  bool Importado = false;
  double AliqProduto = 0;
  bool IpiNaBase = false;
  bool Cirurgico = false;
  bool DerivPetroleo = false;
  std::string Cst;
  double Valor = 0;
  double BaseCalculo = 0;
  double BaseBruta = 0;
  bool TemAliquota = false;
  bool Simples = false;
  bool MesmaUf = false;
  bool Revenda = false;
  bool Juridica = false;
  bool Publico = false;
};

// Chooses the branch for the product and computes the amount. The branches that need the
// product's substitution rate in the customer's state look it up on `conexao` themselves.
double CalculaRamo(const Inputs& in, const tUfIcms& uf, std::int32_t codPro,
                   platform::db::Connection& conexao);

// The whole call: reads, checks, branch. Throws NotFound, UndefinedResult, DatabaseError.
double CalculaICMSSUBST(platform::db::Connection& conexao, const Arguments& args);

}  // namespace talvira
