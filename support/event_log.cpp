#include "support/event_log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <typeinfo>
#include <vector>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "platform/dataset/client_dataset.h"
#include "platform/os/stderr_writer.h"
#include "platform/text/encoding.h"
#include "platform/ui/message_box.h"
#include "support/general.h"
#include "support/locked_file_update.h"
#include "support/memory_status.h"

namespace support {
namespace {

const std::string kLineBreak = "\r\n";
const std::string kUnderscores(74, '_');
const std::string kHyphens(104, '-');

// Lines of a text as the list that holds the log reads them: a line ends at CR LF, CR or LF;
// a last line without a line break counts as well.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d - %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

// An entry with its line breaks as the log's own: a bare CR (as boxes break their lines) or a bare
// LF (as the database's messages do) becomes CR LF.
std::string withLogLineBreaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += kLineBreak;
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      out += kLineBreak;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool isBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Where a full log goes: "LogErro.txt" becomes "LogErro.1.txt".
std::string rotatedName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".1";
  return path.substr(0, dot) + ".1" + path.substr(dot);
}

// An entry that did not get into the log: the host reads it on stderr instead, after why.
void tellOnStderr(const std::string& why, const std::string& entry) {
  std::string lines = why + "; esta entrada n\xE3o foi gravada nele:\n";
  for (const std::string& line : linesOf(entry)) lines += line + "\n";
  platform::os::WriteToStderr(platform::text::ForTerminal(lines));
}

}  // namespace

LoggedError ErroDe(const std::exception& error) {
  std::string name = typeid(error).name();
#if defined(__GNUG__)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled) name = demangled.get();
#endif
  for (const char* prefix : {"class ", "struct "})
    if (name.rfind(prefix, 0) == 0) name.erase(0, std::string(prefix).size());
  const std::size_t scope = name.rfind("::");
  if (scope != std::string::npos) name.erase(0, scope + 2);
  return {name, error.what()};
}

std::string TZUNLogEvento::InfoMemoria() const {
  const MemoryStatus m = readMemoryStatus();
  return kLineBreak + "Memoria Livre....................: " + std::to_string(m.availablePhysical) + " bytes" +
         kLineBreak + "Arquivo de Pag...................: " + std::to_string(m.totalPageFile) + " bytes" +
         kLineBreak + "Arquivo da Pag. Disponivel.......: " + std::to_string(m.availablePageFile) + " bytes" +
         kLineBreak + "Total Virtual ...................: " + std::to_string(m.totalVirtual) + "  bytes" +
         kLineBreak + "Memoria Virtual livre............: " + std::to_string(m.availableVirtual) + " bytes" +
         kLineBreak;
}

std::string TZUNLogEvento::CamposDataSet(const platform::dataset::ClientDataSet& dataSet) const {
  std::string text = kLineBreak;
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const auto& field = dataSet.field(i);
    text += "Campo: " + field.name() + "\t\t\t\tValor: " + field.asString() + kLineBreak;
  }
  return text;
}

// One entry, without the empty line that follows it, every line ended by CR LF. The optional parts
// that begin with a line break (field dump, memory report) therefore show as an empty line before
// their lines.
std::string TZUNLogEvento::composeEntry() const {
  std::string entry = kUnderscores + kLineBreak + FTitulo + kLineBreak + kHyphens + kLineBreak;
  if (FObjeto.isSet()) {
    std::string description, className;
    if (const auto* component = FObjeto.component()) {
      description = component->componentName();
      className = component->className();
    } else if (const auto* parameter = FObjeto.parameter()) {
      // A parameter is described on lines of its own after an empty "Form/Objeto: ".
      description = kLineBreak + "\tparametro: " + parameter->name + kLineBreak +
                    "\tstring nativa: " + parameter->nativeString + kLineBreak +
                    "\tValor: " + parameter->value + kLineBreak;
      className = "TParam";
    } else {
      description = FObjeto.dataSet()->name();
      className = "TClientDataSet";
    }
    entry += now() + kLineBreak + "Form/Objeto: " + description + kLineBreak + "Classe Obj: " + className +
             kLineBreak;
  }
  entry += "Msg Usr: " + FMensagem + kLineBreak;
  if (FExcecao) {
    entry += "Tipo do Erro: " + FExcecao->className + kLineBreak;
    entry += "Mensagem: " + FExcecao->message + kLineBreak;
  }
  if (FObjeto.dataSet() != nullptr) entry += CamposDataSet(*FObjeto.dataSet());
  if (FIncluiMemoria) entry += InfoMemoria();
  // The extra text is a process-wide text that nothing in this program fills: an empty line.
  if (GetIncluiTextoExtra()) entry += kLineBreak;
  entry += kUnderscores;
  return withLogLineBreaks(entry);
}

bool TZUNLogEvento::GravaEvento() {
  try {
    const std::string entry = composeEntry();
    // The box comes before the file work, so that a modal box holds no lock on the log.
    std::string boxText = FMensagem;
    if (FIncluiMensagemErro && FExcecao) boxText += kLineBreak + FExcecao->message;
    if (FMostraMensagem) platform::ui::showWithStyle(FTitulo, boxText, FTipoMensagem, FHandleJanela);

    std::string added;
    auto addition = [&](const FileEnd& end) {
      if (end.empty) {
        added = "Log de Eventos do Sistema: " + kLineBreak + "CLIENTE: " + FCliente + kLineBreak + kHyphens +
                kLineBreak;
      } else if (end.last == '\r') {
        added = "\n";  // a bare CR ends the last line: it becomes the log's own line break
      } else if (end.last != '\n') {
        added = kLineBreak;
      }
      added += entry + kLineBreak + kLineBreak;
      return added;
    };
    if (isBlank(FArquivoLog)) {
      addition(FileEnd{});
    } else {
      try {
        appendToFileLocked(FArquivoLog, kLogFileLimit, addition, rotatedName(FArquivoLog));
      } catch (const FileLockBusy&) {
        tellOnStderr("O arquivo \"" + FArquivoLog + "\" est\xE1 bloqueado por outro processo", entry);
        throw;
      } catch (const std::exception& error) {
        tellOnStderr(std::string("O arquivo de log n\xE3o p\xF4") + "de ser gravado (" + error.what() + ")",
                     entry);
        throw;
      }
    }
    lastAddition_ = std::move(added);
    return true;
  } catch (const std::exception& e) {
    if (FMostraMensagem)
      platform::ui::showWithStyle("Erro Desconhecido",
                                  "Ocorreu um erro desconhecido." + kLineBreak + e.what(), 0x2010,
                                  GetHandleJanela());
    return false;
  }
}

const std::string& TZUNLogEvento::lastAddition() const {
  return lastAddition_;
}

bool GravaLogErro(LogObject objeto, const std::string& mensagem, bool mostraMensagem,
                  const std::string& cliente, std::optional<LoggedError> excecao) {
  try {
    TZUNLogEvento log;
    log.SetObjeto(objeto);
    log.SetMensagem("Ocorreu a seguinte mensagm de erro: " + kLineBreak + mensagem);
    log.SetTitulo("Ocorreu um erro!");
    log.SetMostraMensagem(mostraMensagem);
    log.SetCliente(cliente);
    log.SetArquivoLog(PastaAplicacao() + "LogErro.txt");
    log.SetIncluiTextoExtra(true);
    log.SetIncluiMemoria(true);
    log.SetTipoMensagem(0x42040);
    log.SetExcecao(std::move(excecao));
    return log.GravaEvento();
  } catch (...) {
    // Logging never disturbs the caller.
    return false;
  }
}

void LogStderrTextsLeftOut(LogObject objeto) {
  const std::uint64_t leftOut = platform::os::StderrTextsLeftOut();
  if (leftOut == 0) return;
  GravaLogErro(objeto,
               "O stderr ficou cheio por " + std::to_string(platform::os::kStderrStuckAfter.count()) +
                   " segundos sem ser lido: " + std::to_string(leftOut) +
                   " mensagens deste processo n\xE3o foram escritas nele",
               false, "");
}

}  // namespace support
