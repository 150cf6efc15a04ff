#include "configurator/rules/storage_notices.h"

namespace configurator {

namespace {

// The most lines a box lists of one table's order.
constexpr std::size_t kLinesShown = 30;

}  // namespace

std::string serverOrderNotice(const std::vector<ServerOrder>& orders) {
  std::string text =
      "As regras foram gravadas, mas o servidor devolve as linhas destas tabelas numa ordem pr\xF3pria (a de "
      "uma chave da tabela), seja qual for a ordem em que s\xE3o gravadas. A pr\xF3xima carga das regras e o "
      "c\xE1lculo em lote usam a ordem inversa \xE0 do servidor, que \xE9 esta, em linhas da grade como "
      "est\xE1 "
      "agora:\n";
  for (const ServerOrder& order : orders) {
    text += "\n" + order.table + ": linhas ";
    for (std::size_t i = 0; i < order.lines.size() && i < kLinesShown; ++i)
      text += (i == 0 ? "" : ", ") + std::to_string(order.lines[i]);
    if (order.lines.size() > kLinesShown)
      text += ", \x85 (" + std::to_string(order.lines.size()) + " linhas)";
  }
  return text;
}

}  // namespace configurator
