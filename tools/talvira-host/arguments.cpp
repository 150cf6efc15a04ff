/*
 * Turns the talvira-host command line into Arguments. Options that take a value may stand anywhere
 * among eight positional numbers, and those numbers are then read in a fixed order. Every fault is
 * a std::invalid_argument whose message main prints above the usage text. ShortestText writes the
 * result double back out in its shortest round-trip form.
 */
#include "tools/talvira-host/arguments.h"

#include <charconv>
#include <stdexcept>

namespace talvira_host {
namespace {

// Numbers are read without the process locale: a decimal point, always.
template <typename T>
T ParseNumber(const std::string& text, const char* what) {
  T value{};
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts no leading whitespace or "+" and reports an out-of-range value as an error.
  // So " 5", "+5" and "1e999" for a double are all rejected below.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be consumed: for "12x" parsing stops at "x", ptr != end, and the argument
  // is refused. Empty text is refused explicitly.
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw std::invalid_argument(std::string(what) + ": not a number: " + text);
  }
  return value;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args) {
  Arguments result;
  std::vector<std::string> positional;
  bool haveDatabase = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value and moves i past it, so the loop never sees
    // it as a positional. An option given last, with no value, raises.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--database") {
      result.database = value();
      haveDatabase = true;
    } else if (arg == "--user") {
      result.user = value();
    } else if (arg == "--password-file") {
      result.passwordFile = value();
    } else if (arg.size() > 2 && arg.starts_with("--")) {
      throw std::invalid_argument("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  // A flag is checked rather than emptiness, so "--database" given an empty value still counts as
  // present.
  if (!haveDatabase) throw std::invalid_argument("--database is required");
  if (positional.size() != 8)
    throw std::invalid_argument("expected 8 arguments, got " + std::to_string(positional.size()));
  // Positional order matches kUsage: CODPRO, CODLOJA, CODCLI, TIPOMOVIMENTO, VALOR,
  // VALORADICIONAL, PERCINCLUSO, IGNORAVALIDACAO.
  result.codPro = ParseNumber<std::int32_t>(positional[0], "CODPRO");
  result.codLoja = ParseNumber<std::int32_t>(positional[1], "CODLOJA");
  result.codCli = ParseNumber<std::int32_t>(positional[2], "CODCLI");
  result.tipoMovimento = ParseNumber<std::int32_t>(positional[3], "TIPOMOVIMENTO");
  result.valor = ParseNumber<double>(positional[4], "VALOR");
  result.valorAdicional = ParseNumber<double>(positional[5], "VALORADICIONAL");
  result.percIncluso = ParseNumber<double>(positional[6], "PERCINCLUSO");
  result.ignoraValidacao = ParseNumber<std::int32_t>(positional[7], "IGNORAVALIDACAO");
  return result;
}

std::string ShortestText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace talvira_host
