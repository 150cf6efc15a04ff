// kestrum: the rule configurator. Without a tag it is the rule editor: the product editor as the main
// window until it is closed or a stop signal (below) ends it. With a tag in its first argument
// ("<OS>n</OS>", "<EXP>n</EXP>") it calculates that document with the rules stored in the database,
// writes it back and ends; with a viewer tag ("<VOS>n</VOS>", "<VEXP>n</VEXP>", the item in
// "<VNUM>i</VNUM>" of the second argument) it shows the rule viewer and ends when the viewer is
// closed. Every end goes through EndProcess, and the exit status tells the host how the tag work
// went (process_end.h). SIGTERM, SIGINT, SIGHUP and SIGQUIT stop a run at once, rolled back like
// any failed run, even inside a rule that never ends; a box or the viewer waiting for a person is
// closed.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtGlobal>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "configurator/program/application.h"
#include "configurator/program/data_module.h"
#include "configurator/program/display_probe.h"
#include "configurator/program/file_size_limit_check.h"
#include "configurator/program/host_line.h"
#include "configurator/program/process_end.h"
#include "configurator/rules/unattended_prompts.h"
#include "interpreter/user_break.h"
#include "platform/db/firebird/firebird_shared_engine.h"
#include "platform/os/standard_descriptors.h"
#include "platform/ui/gui_application.h"
#include "support/event_log.h"
#include "support/general.h"
#include "support/settings.h"

namespace {

// A write past the file size limit (ulimit -f) and a write to a pipe whose reader has gone (stderr
// into `| head`) would end the process on the spot, with nothing said. Ignored, they are failed
// writes that their writers handle: a run log that cannot be written is told, a database file that
// cannot grow fails the run with the engine's error, a message nobody reads is lost alone.
void turnWriteSignalsIntoWriteErrors() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// A real message box needs a display; without one (a host's batch job) boxes go to stderr. Qt ends
// the process when it cannot reach the display it is given, so it is asked only once a connection
// to that display has been made here: a display whose socket is gone, a host that does not answer
// in time and a server that refuses the connection all count as none.
bool displayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr) {
    const std::string name(platform);
    if (name == "offscreen" || name == "minimal") return false;
  }
  std::error_code error;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (wayland != nullptr && *wayland != '\0') {
    const std::string socket =
        wayland[0] == '/' ? std::string(wayland) : std::string(runtime ? runtime : "") + "/" + wayland;
    if (std::filesystem::exists(socket, error)) return true;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  return configurator::XDisplayAnswers(display);
}

// stderr carries kestrum's own messages to the host that started it (a box's text without a display,
// a run log that could not be written). Qt's diagnostics about the environment (no XDG_RUNTIME_DIR,
// fonts, display extensions) say nothing about the run and would read as its failures there, so they
// are kept off it; only a fatal one, after which Qt ends the process, still goes out.
QtMessageHandler qtHandler = nullptr;
void keepQtDiagnosticsOffStderr(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && qtHandler != nullptr) qtHandler(type, context, message);
}

// What cannot be shown without a screen.
void sayNoScreenFor(const std::string& what) {
  configurator::SayToHost("nenhuma tela dispon\xEDvel para " + what + " (DISPLAY ausente ou inacess\xEDvel)");
}

// Runs `onStop` in the event loop once a stop was asked for, until the timer goes.
void watchForStop(QTimer& timer, const std::function<void()>& onStop) {
  QObject::connect(&timer, &QTimer::timeout, [onStop] {
    if (interpreter::UserBreakRequested()) onStop();
  });
  timer.start(100);
}

// Several kestrum processes (runs the host starts together, an editor beside them) open the one
// embedded database at once. Where the folder cannot be made, each still works alone, and the
// person who must fix it is told here rather than by a later process's "incompatible" error.
void useSharedEngine() {
  const std::string folder = support::PastaAplicacao() + "firebird";
  std::string why;
  if (platform::db::useSharedEmbeddedEngine(folder, &why)) return;
  const std::string text = "a pasta " + folder +
                           " do modo compartilhado do banco de dados n\xE3o p\xF4"
                           "de ser criada (" +
                           why + "): outro processo no mesmo banco de dados falhar\xE1 enquanto este o usa";
  configurator::SayToHost(text);
  support::GravaLogErro(nullptr, text, false, "");
}

// The editors need a screen; without one the program says so instead of letting Qt abort.
[[noreturn]] void runEditors(int argc, char* argv[], const std::string& first, const std::string& second,
                             const support::DatabaseSettings& settings) {
  if (!displayAvailable()) {
    // A stop ends the probe early: it was no display that was missing.
    if (interpreter::UserBreakRequested())
      configurator::SayToHost(
          "interrompido a pedido (sinal de t\xE9rmino) enquanto a tela era procurada: os editores de "
          "regras n\xE3o foram abertos");
    else
      sayNoScreenFor("os editores de regras");
    configurator::EndProcess(configurator::kFailed);
  }
  platform::ui::GuiApplication application(argc, argv);
  // A stop ends the editors (a rule being simulated stops first), boxes included.
  QTimer stop;
  watchForStop(stop, [] { QCoreApplication::exit(configurator::kFailed); });
  // A settings or connection failure is shown in the error box; the editors open all the same.
  configurator::TdmRegraNF dmRegraNF(first, second, settings);
  int status = configurator::kDone;
  {
    configurator::EditorApplication editors(dmRegraNF.dbxDB, dmRegraNF.ibDb.get(), support::PastaAplicacao());
    status = editors.run();
  }
  configurator::EndProcess(status);
}

// How the tag work went, for the host (when several apply, the first here).
int tagWorkStatus(const configurator::TdmRegraNF& module, const configurator::UnattendedPrompts& unattended) {
  if (!module.tagWorkSucceeded()) return configurator::kFailed;
  if (module.tagsWithoutWork() > 0) return configurator::kNothingDone;
  if (unattended.failedDecisions() > 0) return configurator::kDecisionFailed;
  if (!module.runLogProblems().empty()) return configurator::kRunLogMissing;
  return configurator::kDone;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A closed stderr would be the number of the next file opened, and the messages would go into it.
  if (!platform::os::OpenMissingStandardDescriptors()) return configurator::kFailed;
  configurator::PrepareProcessEnd();
  turnWriteSignalsIntoWriteErrors();
  // From the first moment a stop is a request the program answers, also while it is getting ready.
  interpreter::StopOnTerminationSignals();
  qtHandler = qInstallMessageHandler(keepQtDiagnosticsOffStderr);
  const std::string first = argc > 1 ? argv[1] : "";
  const std::string second = argc > 2 ? argv[2] : "";
  const support::DatabaseSettings settings = support::readDatabaseSettings(support::PastaAplicacao());
  if (!configurator::FileSizeLimitFitsTheEngine(settings)) configurator::EndProcess(configurator::kFailed);
  useSharedEngine();
  if (!configurator::TemEtiqueta(first)) runEditors(argc, argv, first, second, settings);
  // With a display the boxes are shown and the run waits for them; without one nobody reads them,
  // so what they say is kept in the logs and in the exit status.
  std::unique_ptr<platform::ui::GuiApplication> application;
  configurator::UnattendedPrompts unattended;
  configurator::Prompts* prompts = &unattended;
  // A stop request closes the box or the viewer that waits for a person; the run then stops at its
  // next statement.
  QTimer stop;
  if (displayAvailable()) {
    application = std::make_unique<platform::ui::GuiApplication>(argc, argv);
    prompts = nullptr;
    watchForStop(stop, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
  }
  configurator::TdmRegraNF dmRegraNF(first, second, settings, prompts);
  unattended.tellRepeats();
  if (dmRegraNF.viewerWithoutScreen()) sayNoScreenFor("o visualizador de regras");
  // Said last: a stderr that nobody reads may have left the lines above out too.
  support::LogStderrTextsLeftOut(&dmRegraNF);
  configurator::EndProcess(tagWorkStatus(dmRegraNF, unattended));
}
