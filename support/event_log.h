#pragma once
// Event and error log: one entry per write about an event (title, message, the object concerned,
// the fields of a dataset, the machine's memory figures), optionally shown in a message box, added
// to a plain-text log file.
//
// The file is Windows-1252 text with lines ended by CR LF: a header of three lines when the file
// is new (or empty), then the entries in writing order, each followed by one empty line. Each write
// appends its entry (after a line break, when the last line has none), so it costs the same however
// long the log is, and what the log held is never rewritten. Writers in several processes take
// turns through a lock file of their own beside the log ("LogErro.txt.lock"). A writer waits for its
// turn a bounded time (see locked_file_update.h); when it does not come, or the entry cannot be
// written (no room, a size limit, no permission), the entry goes to stderr with a note, and the write
// fails. A log larger than kLogFileLimit is renamed to the same name with ".1" before its extension
// ("LogErro.1.txt", replacing an older one) and a new log begins. A log that is no regular file is
// left as it is and the write fails.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "platform/ui/message_box.h"

namespace platform::dataset {
class ClientDataSet;
}

namespace support {

// An entry adds about a kilobyte.
inline constexpr std::size_t kLogFileLimit = 64 * 1024 * 1024;

// A window or another named part of the program that an entry can be about.
class LoggedComponent {
 public:
  virtual ~LoggedComponent() = default;
  virtual std::string componentName() const = 0;  // "frmKovrel"
  virtual std::string className() const = 0;      // "TfrmKovrel"
};

// A parameter of a query, as an entry describes it.
struct LoggedParameter {
  std::string name;
  std::string nativeString;
  std::string value;  // as text
};

// The object an entry is about: none, a component, a query parameter, or a dataset (whose fields
// the entry lists).
class LogObject {
 public:
  LogObject() = default;
  LogObject(std::nullptr_t) {}
  LogObject(const LoggedComponent* component) : component_(component) {}
  LogObject(const LoggedComponent& component) : component_(&component) {}
  LogObject(const LoggedParameter& parameter) : parameter_(&parameter) {}
  LogObject(const platform::dataset::ClientDataSet* dataSet) : dataSet_(dataSet) {}
  LogObject(const platform::dataset::ClientDataSet& dataSet) : dataSet_(&dataSet) {}

  bool isSet() const { return component_ != nullptr || parameter_ != nullptr || dataSet_ != nullptr; }
  const LoggedComponent* component() const { return component_; }
  const LoggedParameter* parameter() const { return parameter_; }
  const platform::dataset::ClientDataSet* dataSet() const { return dataSet_; }

 private:
  const LoggedComponent* component_ = nullptr;
  const LoggedParameter* parameter_ = nullptr;
  const platform::dataset::ClientDataSet* dataSet_ = nullptr;
};

// An error an entry describes: its class and its message.
struct LoggedError {
  std::string className;  // "EScriptError"
  std::string message;
};

// The class of an exception without its namespaces ("EScriptError", "runtime_error").
LoggedError ErroDe(const std::exception& error);

class TZUNLogEvento {
 public:
  TZUNLogEvento() = default;

  void SetMostraMensagem(bool value) { FMostraMensagem = value; }
  // Adds the error's message to the box text (not to the entry, which has its own lines for it).
  void SetIncluiMensagemErro(bool value) { FIncluiMensagemErro = value; }
  void SetIncluiTextoExtra(bool value) { FIncluiTextoExtra = value; }
  void SetIncluiMemoria(bool value) { FIncluiMemoria = value; }
  void SetCliente(std::string value) { FCliente = std::move(value); }
  void SetTitulo(std::string value) { FTitulo = std::move(value); }
  void SetMensagem(std::string value) { FMensagem = std::move(value); }
  void SetTipoMensagem(std::uint32_t value) { FTipoMensagem = value; }
  void SetObjeto(LogObject value) { FObjeto = value; }
  // The error the entry is about: its class and message get lines of their own.
  void SetExcecao(std::optional<LoggedError> value) { FExcecao = std::move(value); }
  // The window that owns the boxes.
  void SetHandleJanela(platform::ui::WindowHandle value) { FHandleJanela = value; }
  // Full path of the log file; blank: nothing is written to disk.
  void SetArquivoLog(std::string value) { FArquivoLog = std::move(value); }

  bool GetIncluiTextoExtra() const { return FIncluiTextoExtra; }
  platform::ui::WindowHandle GetHandleJanela() const { return FHandleJanela; }

  // A line break, then the five memory lines, each followed by a line break.
  std::string InfoMemoria() const;
  // A line break, then "Campo: <name>\t\t\t\tValor: <value>" per field of the current row, each
  // followed by a line break.
  std::string CamposDataSet(const platform::dataset::ClientDataSet& dataSet) const;

  // Writes one entry. False when anything failed (then, with boxes on, an error box is shown and
  // the log stays as it was).
  bool GravaEvento();

  // What the last successful write added to the log: its entry and the empty line after it, after
  // the header when it began the log (with a blank file name: as if it began one).
  const std::string& lastAddition() const;

 private:
  std::string composeEntry() const;

  bool FMostraMensagem = false;
  bool FIncluiMensagemErro = false;
  bool FIncluiTextoExtra = false;
  bool FIncluiMemoria = false;
  std::string FCliente;
  std::string FTitulo;
  std::string FMensagem;
  std::uint32_t FTipoMensagem = 0;
  platform::ui::WindowHandle FHandleJanela = nullptr;
  LogObject FObjeto;
  std::optional<LoggedError> FExcecao;
  std::string FArquivoLog;
  std::string lastAddition_;
};

// Adds an entry about an error to "LogErro.txt" in the program folder, with the date, the object,
// the message, the error's class and message when one is given, and the memory report. Returns
// false when the log could not be written; it never raises, so logging never disturbs the caller.
bool GravaLogErro(LogObject objeto, const std::string& mensagem, bool mostraMensagem,
                  const std::string& cliente, std::optional<LoggedError> excecao = std::nullopt);

// When stderr stayed full and left texts of this process out (see platform/os/stderr_writer.h):
// an error log entry about `objeto` that says how many. Nothing otherwise.
void LogStderrTextsLeftOut(LogObject objeto);

}  // namespace support
