/*
 * Builds the message texts shown after a rule load or store. rowNamed formats a row by its naming
 * columns; describeCut describes one cut text; cutTextsNotice joins those descriptions with
 * warnings; serverOrderNotice lists, per table, the grid lines in the order a load will show them.
 */
#include "configurator/rules/storage_notices.h"

#include "platform/text/excerpt.h"

namespace configurator {

namespace {

// The most lines a box lists of one table's order.
constexpr std::size_t kLinesShown = 30;

}  // namespace

// Skips columns whose namesRow is false. A null prints NULL, number columns print bare, and other
// values are quoted after Excerpt, giving text like "CODCALC 10, NOME 'ICMS'".
std::string rowNamed(std::span<const ColumnField> columns,
                     const std::function<std::optional<std::string>(std::size_t)>& valueAt) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].namesRow) continue;
    const std::optional<std::string> value = valueAt(i);
    // The separator depends on whether out is still empty, so the first named column gets no
    // leading comma even after skipped columns.
    out += (out.empty() ? "" : ", ") + std::string(columns[i].column) + " " +
           (!value                                ? std::string("NULL")
            : columns[i].use == ColumnUse::Number ? *value
                                                  : "'" + platform::text::Excerpt(*value) + "'");
  }
  return out;
}

std::string describeCut(const CutText& cut) {
  // The line part is dropped when cut.line is 0, which requireWholeTexts relies on.
  return cut.table + (cut.line > 0 ? ", linha " + std::to_string(cut.line) : "") + " (" + cut.row +
         "): " + cut.column + " tem " + std::to_string(cut.length) + " caracteres; o campo comporta " +
         std::to_string(cut.size);
}

std::string cutTextsNotice(const std::vector<CutText>& cuts) {
  std::string text =
      "Estes textos gravados no banco de dados s\xE3o maiores que o campo que os recebe e foram cortados ao "
      "obter as regras:\n\n";
  bool runs = false;
  for (const CutText& cut : cuts) {
    text += describeCut(cut) + "\n";
    // The batch-calculation sentence is added once if any cut has runs set.
    runs = runs || cut.runs;
  }
  text +=
      "\n\"Grava\" n\xE3o grava essas linhas at\xE9 que cada uma seja editada, para que o resto dos textos "
      "n\xE3o se perca sem aviso.";
  if (runs)
    text +=
        " O c\xE1lculo em lote n\xE3o roda enquanto uma f\xF3rmula ou um nome de campo gravado for maior que "
        "o campo.";
  return text;
}

std::string serverOrderNotice(const std::vector<ServerOrder>& orders) {
  std::string text =
      "As regras foram gravadas, mas o servidor devolve as linhas destas tabelas numa ordem pr\xF3pria (a de "
      "uma chave da tabela), seja qual for a ordem em que s\xE3o gravadas. A pr\xF3xima carga das regras e o "
      "c\xE1lculo em lote usam a ordem inversa \xE0 do servidor, que \xE9 esta, em linhas da grade como "
      "est\xE1 "
      "agora:\n";
  for (const ServerOrder& order : orders) {
    text += "\n" + order.table + ": linhas ";
    // Lists at most kLinesShown lines; with 45 lines, the first 30 are shown, then the total "(45
    // linhas)".
    for (std::size_t i = 0; i < order.lines.size() && i < kLinesShown; ++i)
      text += (i == 0 ? "" : ", ") + std::to_string(order.lines[i]);
    if (order.lines.size() > kLinesShown)
      text += ", \x85 (" + std::to_string(order.lines.size()) + " linhas)";
  }
  return text;
}

}  // namespace configurator
