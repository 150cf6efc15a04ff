#pragma once
// Public interface of libtalvira.so, the ICMS tax-substitution library.
//
// A host loads the library (dlopen, by its path: a bare name is never looked for in the current
// folder) and looks up its one export, `CalculaICMSSUBST`, by name:
//
//   void* lib = dlopen("/opt/host/lib/libtalvira.so", RTLD_NOW | RTLD_LOCAL);
//   auto calcula = reinterpret_cast<talvira::CalculaICMSSUBSTFn>(dlsym(lib, "CalculaICMSSUBST"));
//   double st = calcula(connection, codPro, codLoja, codCli, 1, 100.0, 0.0, 0.0, 0);
//
// The host passes its own open connection; the library only runs queries on it and never opens,
// configures, commits or closes it. Host and library must be built from the same platform/db
// headers and with the same C++ runtime (libstdc++), since connection objects and exceptions
// cross between them.
//
// Errors reach the host as C++ exceptions thrown out of the call:
//   - talvira::NotFound          the product, the store or the customer has no row;
//   - talvira::UndefinedResult   the arguments and rates give no defined amount;
//   - platform::db::DatabaseError (and its subclasses) from the queries, unchanged.
// All of them derive from std::runtime_error; what() is Windows-1252 text.
//
// Why catching by these types works although the library exports nothing but the function: the
// library and the host each hold their own type information for these classes (the library's is
// local to it), and the C++ runtime of the Itanium ABI matches a thrown type against a handler by
// the type's mangled name, not by the address of its type information. So a handler in the host
// for talvira::NotFound, platform::db::DatabaseError or std::runtime_error catches what the
// library throws. The library must not be unloaded while the host still holds such an exception.

#include <cstdint>
#include <stdexcept>

#include "platform/db/connection.h"

#if defined(_WIN32) && !defined(_WIN64)
#define TALVIRA_CALL __stdcall
#else
#define TALVIRA_CALL
#endif

namespace talvira {

// Base of the library's own errors.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The product, the store (loja) or the customer of the call has no row. The message is one of
// "Produto não Encontrado", "Unidade Comercial (Loja) não Encontrada", "Cliente não Encontrado".
class NotFound : public Error {
 public:
  using Error::Error;
};

// The calculation has no defined value: a percentage contained in the amount of -100 (the amount
// without it would be a division by zero), or an internal ICMS rate of 100% where the petroleum
// branch divides by (100 - rate). Never an infinite or NaN result instead.
class UndefinedResult : public Error {
 public:
  using Error::Error;
};

using CalculaICMSSUBSTFn = double(TALVIRA_CALL*)(platform::db::Connection& Conexao, std::int32_t CodPro,
                                                 std::int32_t CodLoja, std::int32_t CodCli,
                                                 std::int32_t TipoMovimento, double Valor,
                                                 double ValorAdicional, double PercIncluso,
                                                 std::int32_t IgnoraValidacao);

}  // namespace talvira

// The ICMS tax-substitution amount (ICMS-ST) of product CodPro sold by store CodLoja to customer
// CodCli. TipoMovimento: 1 resale, -1 not informed, anything else own consumption. Valor may
// contain PercIncluso percent (0 when none); ValorAdicional is added to the base. IgnoraValidacao
// exactly 1 waives the not-found and not-informed checks.
// Returns 0 when the calculation does not apply or a check failed (the check's message is shown
// in a modal error box, or written to stderr when the process runs no Qt application), and -13
// when the debug marker file "dbgQX.par" beside the host's executable stops an imported product's
// calculation after showing its base.
extern "C" double TALVIRA_CALL CalculaICMSSUBST(platform::db::Connection& Conexao, std::int32_t CodPro,
                                                std::int32_t CodLoja, std::int32_t CodCli,
                                                std::int32_t TipoMovimento, double Valor,
                                                double ValorAdicional, double PercIncluso,
                                                std::int32_t IgnoraValidacao);
