#include "configurator/program/data_module.h"

#include <QApplication>
#include <optional>
#include <stdexcept>
#include <utility>

#include "configurator/forms/rule_viewer_window.h"
#include "configurator/program/host_line.h"
#include "configurator/program/library_settings.h"
#include "configurator/program/process_end.h"
#include "configurator/rules/rule_viewer.h"
#include "interpreter/user_break.h"
#include "platform/db/firebird/firebird_connection.h"
#include "platform/os/stderr_writer.h"
#include "platform/os/stop_ends_process.h"
#include "platform/text/blanks.h"
#include "platform/text/encoding.h"
#include "platform/text/excerpt.h"
#include "platform/text/numbers.h"
#include "platform/ui/message_box.h"
#include "support/connection_setup.h"
#include "support/general.h"
#include "support/settings.h"
#include "support/strings.h"

namespace configurator {

namespace {

using platform::text::Excerpt;
using platform::text::ForTerminal;
using platform::text::FromTerminal;
using platform::text::TypedExcerpt;

// A viewer tag with no screen to show the viewer on.
struct NoScreenForViewer {};

// A stop while the connections attach: nothing is open to roll back, so the process ends at once.
void sayStoppedWhileAttaching(const TdmRegraNF& module) {
  const std::string text =
      "Execu\xE7\xE3o interrompida a pedido (sinal de t\xE9rmino) enquanto o banco de dados era aberto: nada "
      "foi gravado";
  platform::ui::showOnStderr({.caption = "Erro", .text = text, .icon = platform::ui::Icon::Error});
  support::GravaLogErro(&module, text, false, "");
}

// The error log's words for a failure before any tag: the settings, the password's key, the
// database.
const char* const kSetUpFailed =
    "O programa n\xE3o p\xF4"
    "de come\xE7"
    "ar: falha na configura\xE7\xE3o (tarmelinconf.ini, "
    "tarmelinconf.key) ou na abertura do banco de dados";

// The number of a tag, as typed on the command line, without the blanks around it; nothing when it
// holds no integer.
std::optional<int> tagNumber(const std::string& typed) {
  try {
    return StrToInt(FromTerminal(platform::text::Trim(typed, platform::text::Blank::kControl)));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// What the first argument holds of one tag.
struct TagText {
  bool present = false;  // its opening text is there
  bool closed = false;   // its closing text follows the opening one
  std::string value;     // the text between them, as typed
  // The tags of its kind after it: the text up to the first closing text after each, as typed, and
  // whether there is one.
  std::vector<std::pair<std::string, bool>> repeated;
};

TagText tagText(const std::string& first, const std::string& open, const std::string& close) {
  TagText tag;
  const std::size_t opening = support::Posicao(open, first);
  if (opening == 0) return tag;
  tag.present = true;
  tag.closed = support::Posicao(close, first) > opening;
  tag.value = support::TextoEntre(first, open, close);
  for (std::size_t at = opening - 1; (at = first.find(open, at + 1)) != std::string::npos;) {
    const std::size_t start = at + open.size();
    const std::size_t end = first.find(close, start);
    tag.repeated.emplace_back(first.substr(start, end == std::string::npos ? end : end - start),
                              end != std::string::npos);
  }
  return tag;
}

}  // namespace

int StrToInt(const std::string& text) {
  std::int32_t value = 0;
  if (platform::text::ParseInt32(text, {.spaces = platform::text::Spaces::kLeading, .hexadecimal = true},
                                 &value) != platform::text::ParseResult::kOk)
    throw std::invalid_argument("'" + Excerpt(text) + "' is not a valid integer value");
  return value;
}

bool TemEtiqueta(const std::string& first) {
  for (const char* tag : {"<OS>", "<EXP>", "<VOS>", "<VEXP>"})
    if (support::Posicao(tag, first) > 0) return true;
  return false;
}

TdmRegraNF::TdmRegraNF(std::string first, std::string second, const support::DatabaseSettings& settings,
                       Prompts* prompts)
    : first_(std::move(first)), second_(std::move(second)), prompts_(prompts) {
  SetEndsDataModule(this);
  // An error that leaves the creation is shown in the standard error box and ends the creation,
  // and with it the remaining tag work; the data module exists all the same.
  try {
    DataModuleCreate(settings);
  } catch (const NoScreenForViewer&) {
    succeeded_ = false;
    viewerWithoutScreen_ = true;
  } catch (const std::exception& error) {
    succeeded_ = false;
    // A stop asked from outside is not waited on: its message goes to stderr even with a display.
    if (interpreter::UserBreakRequested())
      platform::ui::showOnStderr(
          {.caption = "Erro", .text = error.what(), .icon = platform::ui::Icon::Error});
    else
      platform::ui::showError(error.what());
  } catch (...) {
    succeeded_ = false;
    platform::ui::showError("Erro desconhecido");
  }
  // The tags carried out before the failure keep what they wrote: the host is told which.
  if (!succeeded_ && !writtenTags_.empty()) {
    std::string tags;
    for (const std::string& tag : writtenTags_) tags += (tags.empty() ? "" : ", ") + tag;
    SayToHost("valores gravados e mantidos antes da falha: " + tags);
  }
  TagWorkEnded();
}

TdmRegraNF::~TdmRegraNF() {
  SetEndsDataModule(nullptr);
}

void TdmRegraNF::releaseConnections() noexcept {
  // A connection rolls back what it has not committed before it detaches.
  try {
    dbxDB.close();
  } catch (...) {
  }
  ibDb.reset();
  // The process ends without exit handlers: the engine's files in the lock folder go only this way.
  // The end's watchdog stops the process at its bound whatever the engine does.
  platform::db::endFirebirdClient(kReleaseBound);
}

void TdmRegraNF::ProcessaDocumento(int kind, int number) {
  TagRunReport report;
  TagRunOptions options;
  options.prompts = prompts_;
  options.report = &report;
  options.owner = this;
  // A missing run log is told whether the run went through or not.
  struct Tell {
    TagRunReport& report;
    std::vector<std::string>& problems;
    ~Tell() {
      for (const std::string& problem : report.runLogProblems) {
        platform::os::WriteToStderr(platform::text::ForTerminal(problem + "\n"));
        problems.push_back(problem);
      }
    }
  } tell{report, runLogProblems_};
  configurator::ProcessaDocumento(kind, number, dbxDB, ibDb.get(), options);
  const char* name = kind == 2 ? "EXP" : "OS";
  const std::string n = std::to_string(number);
  std::string tag = std::string("<") + name + ">" + n + "</" + name + ">";
  if (report.documentMissing) {
    nothingDone(tag,
                kind == 2 ? "a expedi\xE7\xE3o " + n + " n\xE3o existe" : "a OS " + n + " n\xE3o existe");
  } else {
    writtenTags_.push_back(std::move(tag));
  }
}

void TdmRegraNF::nothingDone(const std::string& tag, const std::string& reason, const std::string& typedTag) {
  ++tagsWithoutWork_;
  const std::string said = "nada feito para a etiqueta ";
  const std::string text = said + tag + ": " + reason;
  if (typedTag.empty())
    SayToHost(text);
  else
    SayTypedToHost(ForTerminal(said) + typedTag + ForTerminal(": " + reason));
  support::GravaLogErro(this, text, false, "");
}

void TdmRegraNF::DataModuleCreate(const support::DatabaseSettings& settings) {
  {
    // An attach waits as long as the server or the engine's other processes make it; a stop cannot
    // reach into it, and there is nothing yet to roll back.
    platform::os::StopEndsProcess stopEndsAttach([this] { sayStoppedWhileAttaching(*this); }, kFailed);
    try {
      allowConfiguredLibraries(support::PastaAplicacao());
      // A connection that does not open is silent here; the queries on it fail where they are made.
      support::connectWith(dbxDB, settings);
      // Opened as a Firebird database whatever server the settings choose.
      ibDb.reset();
      ibDb = std::make_unique<platform::db::FirebirdConnection>(settings.firebirdDatabase(), "SYSDBA",
                                                                settings.senha(), "", 3, "NONE");
    } catch (const std::exception& error) {
      // A host that starts the program unattended reads the error log: why it could not begin is
      // kept there as well as said.
      support::GravaLogErro(this, kSetUpFailed, false, "", support::ErroDe(error));
      throw;
    }
  }
  // A library function that ends the process in the middle of the tag work ends it as a failed run.
  if (TemEtiqueta(first_)) TagWorkBegins();

  // The arguments are as the person typed them, in the terminal's encoding: the tags are ASCII, found
  // alike in any of them, and each value is converted where it is used.
  // A tag counts only when its opening text is in the argument: "123456</OS>" is no order. One
  // that is there but holds no number does nothing, and neither does a second tag of one kind (only
  // the first is carried out): the host is told of each, and why.
  auto numberOf = [&](const std::string& open, const std::string& close) -> std::optional<int> {
    // A tag that holds what a person typed is named with (a part of) it.
    auto nothingDoneWith = [&](const std::string& value, bool closed, const std::string& reason) {
      const std::string end = closed ? close : "";
      nothingDone(open + Excerpt(FromTerminal(value)) + end, reason, open + TypedExcerpt(value) + end);
    };
    const TagText tag = tagText(first_, open, close);
    if (!tag.present) return std::nullopt;
    for (const auto& [value, closed] : tag.repeated)
      nothingDoneWith(value, closed,
                      "s\xF3 a primeira etiqueta " + open + " do primeiro argumento \xE9 executada");
    if (!tag.closed) {
      nothingDone(open, "falta o texto de fechamento " + close);
      return std::nullopt;
    }
    if (support::EstaVazio(tag.value)) {
      nothingDone(open + close, "n\xE3o h\xE1 n\xFAmero entre " + open + " e " + close);
      return std::nullopt;
    }
    const std::optional<int> number = tagNumber(tag.value);
    if (!number) nothingDoneWith(tag.value, true, "o valor n\xE3o \xE9 um n\xFAmero inteiro");
    return number;
  };
  if (const auto n = numberOf("<OS>", "</OS>")) ProcessaDocumento(1, *n);
  if (const auto n = numberOf("<EXP>", "</EXP>")) ProcessaDocumento(2, *n);
  // The item of the viewer tags, as the second argument gives it (not trimmed).
  const std::string item = support::Posicao("<VNUM>", second_) == 0
                               ? std::string()
                               : FromTerminal(support::TextoEntre(second_, "<VNUM>", "</VNUM>"));
  if (const auto n = numberOf("<VOS>", "</VOS>")) MostraRegraItem(1, *n, item);
  if (const auto n = numberOf("<VEXP>", "</VEXP>")) MostraRegraItem(2, *n, item);
}

void TdmRegraNF::MostraRegraItem(int kind, int number, const std::string& item) {
  // Without a screen the program could only wait for a window that nobody sees.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) throw NoScreenForViewer{};
  const std::string pasta = support::PastaAplicacao();
  const std::string regra = RegraDoItemDoDocumento(kind, number, item, dbxDB, pasta);
  forms::TfrmVeRegra viewer(kind, dbxDB, pasta);
  viewer.setRegra(regra);
  viewer.FNumero() = number;
  viewer.exec();
  // Closed by a stop request (a stop signal): the tag work ends as a stopped run does.
  interpreter::ThrowIfUserBreak();
}

}  // namespace configurator
