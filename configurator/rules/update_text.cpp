#include "configurator/rules/update_text.h"

#include "configurator/rules/formula_text.h"
#include "support/strings.h"

namespace configurator {

namespace {
constexpr std::string_view kListStart = "/*<LISTA>*/";
constexpr std::string_view kListEnd = "/*</LISTA>*/";
}  // namespace

std::vector<std::string> LinhasDoTexto(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(i, end - i));
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    i = end;
  }
  return lines;
}

UpdateTemplate::UpdateTemplate(std::string_view updateText) {
  const std::string list = support::TextoEntre(updateText, kListStart, kListEnd);
  std::string statement = support::SubstituiTexto(updateText, list, "");
  statement = support::SubstituiTexto(statement, std::string(kListStart) + std::string(kListEnd), "");
  statement_ = std::move(statement);

  std::vector<std::string> lines = LinhasDoTexto(list);
  for (std::size_t n = 1; n < lines.size(); ++n) {
    std::string field;
    for (char c : lines[n])
      if (c != ':') field += c;
    placeholders_.push_back(std::move(lines[n]));
    fields_.push_back(std::move(field));
  }
}

std::string UpdateTemplate::fill(const FieldText& fieldText) const {
  std::string s = statement_;
  for (std::size_t n = 0; n < placeholders_.size(); ++n)
    s = TrocaMarcador(s, placeholders_[n], TextoDoValor(fieldText(fields_[n])));
  return s;
}

std::string TrocaMarcador(std::string_view statement, std::string_view marker, std::string_view value) {
  // A value that shares no character with the placeholder cannot form a new occurrence with the
  // text around it, so one pass from left to right gives what replacing again from the start
  // gives. Any other value (the empty text too, which joins its neighbours) takes the full way.
  if (marker.empty() || value.empty() || value.find_first_of(marker) != std::string_view::npos)
    return support::SubstituiTexto(statement, marker, value);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = statement.find(marker); at != std::string_view::npos;
       at = statement.find(marker, from)) {
    out.append(statement.substr(from, at - from));
    out.append(value);
    from = at + marker.size();
  }
  out.append(statement.substr(from));
  return out;
}

}  // namespace configurator
