#pragma once
// Command line of talvira-host.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvira_host {

struct Arguments {
  std::string database;
  std::string user = "SYSDBA";
  std::optional<std::string> passwordFile;
  std::int32_t codPro = 0;
  std::int32_t codLoja = 0;
  std::int32_t codCli = 0;
  std::int32_t tipoMovimento = 0;
  double valor = 0;
  double valorAdicional = 0;
  double percIncluso = 0;
  std::int32_t ignoraValidacao = 0;
};

inline constexpr const char* kUsage =
    "usage: talvira-host --database DB [--user U] [--password-file F] CODPRO CODLOJA CODCLI TIPOMOVIMENTO "
    "VALOR VALORADICIONAL PERCINCLUSO IGNORAVALIDACAO\n"
    "  DB is host:path for a Firebird server or a bare path for the embedded engine;\n"
    "  numbers are written with a decimal point.\n";

// Throws std::invalid_argument naming what is wrong.
Arguments ParseArguments(const std::vector<std::string>& args);

// The shortest decimal text that reads back as the same double ("185.65", "-13", "0").
std::string ShortestText(double value);

}  // namespace talvira_host
