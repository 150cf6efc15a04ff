// The rule of one item of an open document: the code that the decisions give it and the
// description of the decision with that code, as the rule viewer shows it.

#include "configurator/rules/editor_core.h"
#include "platform/dataset/controls_disabled.h"

namespace configurator {

using platform::dataset::ClientDataSet;

namespace {

// Without the blanks and control characters at both ends.
std::string trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string EditorCore::RegraDoItem(const std::string& item) {
  return regraDoItem(item, cdsItens_, cdsMestre_);
}

std::string EditorCore::RegraDoItemExpedicao(const std::string& item) {
  return regraDoItem(item, cdsEXPIten_, cdsEXP_);
}

std::string EditorCore::regraDoItem(const std::string& item, ClientDataSet& items, ClientDataSet& master) {
  const std::string wanted = trimmed(item);
  int code = 0;
  {
    platform::dataset::ControlsDisabled suspended(items);
    for (items.first(); !items.eof(); items.next())
      if (trimmed(items.fieldByName("NUMITEM").asString()) == wanted)
        code = engine_->ObtemCodCalc(items, master);
  }
  std::string descricao;
  ClientDataSet& decisoes = regras_->cdsDecisoes();
  for (decisoes.first(); !decisoes.eof(); decisoes.next())
    if (decisoes.fieldByName("CodCalc").asInteger() == code)
      descricao = decisoes.fieldByName("Descricao").asString();
  return std::to_string(code) + "-" + descricao;
}

}  // namespace configurator
