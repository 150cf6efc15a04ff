#include "configurator/program/data_module.h"

#include <QApplication>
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

// A viewer tag with no screen to show the viewer on.
struct NoScreenForViewer {};

std::string notAnInteger(const std::string& shown) {
  return "'" + shown + "' is not a valid integer value";
}

// A tag's value that is no integer; the terminal is shown the value as it was typed.
class TagValueError : public std::invalid_argument {
 public:
  explicit TagValueError(const std::string& typed)
      : std::invalid_argument(notAnInteger(platform::text::Excerpt(platform::text::FromTerminal(typed)))),
        // The message's own words are ASCII, the same bytes in the terminal's set.
        onTerminal_(notAnInteger(platform::text::TypedExcerpt(typed))) {}
  const std::string& onTerminal() const { return onTerminal_; }

 private:
  std::string onTerminal_;
};

// A stop while the connections attach: nothing is open to roll back, so the process ends at once.
void sayStoppedWhileAttaching(const TdmRegraNF& module) {
  const std::string text =
      "Execu\xE7\xE3o interrompida a pedido (sinal de t\xE9rmino) enquanto o banco de dados era aberto: nada "
      "foi gravado";
  platform::ui::showOnStderr({.caption = "Erro", .text = text, .icon = platform::ui::Icon::Error});
  support::GravaLogErro(&module, text, false, "");
}

// The process's status for a run that failed or was stopped.
constexpr int kStoppedStatus = 1;

// The number of a tag, as typed on the command line.
int tagNumber(const std::string& typed) {
  try {
    return StrToInt(platform::text::FromTerminal(typed));
  } catch (const std::invalid_argument&) {
    throw TagValueError(typed);
  }
}

// What the first argument holds of one tag.
struct TagText {
  bool present = false;  // its opening text is there
  bool closed = false;   // its closing text follows the opening one
  std::string value;     // the text between them, as typed
  int count = 0;         // how often the opening text stands there
};

TagText tagText(const std::string& first, const char* open, const char* close) {
  TagText tag;
  const std::size_t opening = support::Posicao(open, first);
  if (opening == 0) return tag;
  tag.present = true;
  tag.closed = support::Posicao(close, first) > opening;
  tag.value = support::TextoEntre(first, open, close);
  for (std::size_t at = first.find(open); at != std::string::npos; at = first.find(open, at + 1)) ++tag.count;
  return tag;
}

}  // namespace

int StrToInt(const std::string& text) {
  std::int32_t value = 0;
  if (platform::text::ParseInt32(text, {.spaces = platform::text::Spaces::kLeading, .hexadecimal = true},
                                 &value) != platform::text::ParseResult::kOk)
    throw std::invalid_argument(notAnInteger(platform::text::Excerpt(text)));
  return value;
}

bool TemEtiqueta(const std::string& first) {
  for (const char* tag : {"<OS>", "<EXP>", "<VOS>", "<VEXP>"})
    if (support::Posicao(tag, first) > 0) return true;
  return false;
}

TdmRegraNF::TdmRegraNF(std::string first, std::string second, Prompts* prompts)
    : first_(std::move(first)), second_(std::move(second)), prompts_(prompts) {
  SetEndsDataModule(this);
  // An error that leaves the creation is shown in the standard error box and ends the creation,
  // and with it the remaining tag work; the data module exists all the same.
  try {
    DataModuleCreate();
  } catch (const NoScreenForViewer&) {
    succeeded_ = false;
    viewerWithoutScreen_ = true;
  } catch (const TagValueError& error) {
    succeeded_ = false;
    platform::ui::show({.caption = "Erro",
                        .text = error.what(),
                        .terminalText = error.onTerminal(),
                        .icon = platform::ui::Icon::Error});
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
    nothingDone(tag, kind == 2 ? "a expedi\xE7\xE3o " + n + " n\xE3o existe" : "a OS " + n + " n\xE3o existe");
  } else {
    writtenTags_.push_back(std::move(tag));
  }
}

void TdmRegraNF::nothingDone(const std::string& tag, const std::string& reason) {
  ++tagsWithoutWork_;
  const std::string text = "nada feito para a etiqueta " + tag + ": " + reason;
  SayToHost(text);
  support::GravaLogErro(this, text, false, "");
}

void TdmRegraNF::DataModuleCreate() {
  {
    // An attach waits as long as the server or the engine's other processes make it; a stop cannot
    // reach into it, and there is nothing yet to roll back.
    platform::os::StopEndsProcess stopEndsAttach([this] { sayStoppedWhileAttaching(*this); }, kStoppedStatus);
    allowConfiguredLibraries(support::PastaAplicacao());
    // A connection that does not open is silent here; the queries on it fail where they are made.
    support::ConectaBanco(dbxDB);

    std::string host, caminho, senha;
    bool sqlServer = false;
    support::LeConfiguracao(host, caminho, senha, sqlServer);
    // Opened as a Firebird database whatever server the settings choose.
    ibDb.reset();
    ibDb = std::make_unique<platform::db::FirebirdConnection>(
        platform::db::firebirdAttachName(host + ":" + caminho), "SYSDBA", senha, "", 3, "NONE");
  }
  // A library function that ends the process in the middle of the tag work ends it as a failed run.
  if (TemEtiqueta(first_)) TagWorkBegins();

  // The arguments are as the person typed them, in the terminal's encoding: the tags are ASCII, found
  // alike in any of them, and each value is converted where it is used.
  // A tag counts only when its opening text is in the argument: "123456</OS>" is no order. One
  // that is there but holds no number does nothing, and the host is told why; of several tags of
  // one kind only the first is carried out, and the host is told that too.
  auto valueOf = [&](const char* open, const char* close) {
    const TagText tag = tagText(first_, open, close);
    if (!tag.present) return std::string();
    if (tag.count > 1)
      SayToHost(std::string("mais de uma etiqueta ") + open +
                " no primeiro argumento: s\xF3 a primeira foi considerada");
    if (!tag.closed)
      nothingDone(open, std::string("falta o texto de fechamento ") + close);
    else if (support::EstaVazio(tag.value))
      nothingDone(std::string(open) + close,
                  std::string("n\xE3o h\xE1 n\xFAmero entre ") + open + " e " + close);
    return tag.value;
  };
  std::string v = valueOf("<OS>", "</OS>");
  if (!support::EstaVazio(v)) ProcessaDocumento(1, tagNumber(v));
  v = valueOf("<EXP>", "</EXP>");
  if (!support::EstaVazio(v)) ProcessaDocumento(2, tagNumber(v));
  // The item of the viewer tags, as the second argument gives it (not trimmed).
  const std::string item =
      support::Posicao("<VNUM>", second_) == 0
          ? std::string()
          : platform::text::FromTerminal(support::TextoEntre(second_, "<VNUM>", "</VNUM>"));
  v = valueOf("<VOS>", "</VOS>");
  if (!support::EstaVazio(v)) MostraRegraItem(1, tagNumber(v), item);
  v = valueOf("<VEXP>", "</VEXP>");
  if (!support::EstaVazio(v)) MostraRegraItem(2, tagNumber(v), item);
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
  // Closed by a stop request (SIGTERM, SIGINT): the tag work ends as a stopped run does.
  interpreter::ThrowIfUserBreak();
}

}  // namespace configurator
