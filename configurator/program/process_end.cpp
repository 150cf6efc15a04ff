#include "configurator/program/process_end.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "configurator/program/data_module.h"
#include "configurator/program/host_line.h"
#include "interpreter/ffi/faulted_libraries.h"
#include "platform/os/stop_ends_process.h"
#include "platform/text/encoding.h"
#include "platform/ui/message_box.h"
#include "support/event_log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace configurator {
namespace {

// The line on stderr and the entry's message for an exit during the tag work.
const char* const kExitMidRunMessage =
    "Sa\xED"
    "da do programa (exit) no meio da execu\xE7\xE3o, pedida por uma biblioteca externa: nenhuma "
    "altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";

std::atomic<TdmRegraNF*> dataModule{nullptr};
// The thread that uses the data module's connections: only it may release them.
std::thread::id mainThread;
std::atomic<bool> tagWork{false};
// The status of the end under way, set once by whoever ends first; kNoEndYet before. Only the low
// eight bits of a status reach the parent, so no status is taken for kNoEndYet.
constexpr int kNoEndYet = -1;
std::atomic<int> endStatus{kNoEndYet};

void sayFailure(const std::string& text) {
  platform::ui::showOnStderr({.caption = "Erro", .text = text, .icon = platform::ui::Icon::Error});
  support::GravaLogErro(dataModule.load(), text, false, "");
}

// Registered more than once: the latest registration runs first, and its end leaves out the rest.
void onExit(int status, void*) {
  if (tagWork.exchange(false)) {
    sayFailure(kExitMidRunMessage);
    status = kFailed;
  }
  EndProcess(status);
}

void afterFaultExit(int status) {
  onExit(status, nullptr);
}

void afterLoaderFault(const std::string& error) {
  std::string text = "Uma biblioteca externa falhou enquanto era carregada (" + error +
                     "): o carregador de bibliotecas do sistema ficou travado, e o programa termina";
  if (tagWork.exchange(false)) {
    sayFailure(text + "; nenhuma altera\xE7\xE3o desta execu\xE7\xE3o foi gravada");
  } else {
    platform::ui::showError(text);
  }
  EndProcess(kFailed);
}

void onTerminate() {
  if (const int status = endStatus.load(); status != kNoEndYet) _exit(status);
  std::string what = "std::terminate";
  try {
    if (const std::exception_ptr error = std::current_exception()) std::rethrow_exception(error);
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  SayToHost("erro interno inesperado: " + what);
  EndProcess(kFailed);
}

// The end's bound: once it has passed, the process ends with the status whatever the release does.
void watchTheEnd(int status) {
  try {
    std::thread([status] {
      std::this_thread::sleep_for(kReleaseBound);
      _exit(status);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the release runs without its bound.
  }
}

}  // namespace

void PrepareProcessEnd() {
  // What the handlers use is made before they are registered: exit runs them after destroying what
  // was made since.
  platform::text::ForTerminal("");
  mainThread = std::this_thread::get_id();
  on_exit(&onExit, nullptr);
  std::set_terminate(&onTerminate);
  interpreter::ffi::SetProgramEndAfterFault(&afterFaultExit);
  interpreter::ffi::SetProgramEndAfterLoaderFault(&afterLoaderFault);
}

void SetEndsDataModule(TdmRegraNF* module) {
  dataModule = module;
}

void TagWorkBegins() {
  tagWork = true;
  on_exit(&onExit, nullptr);
}

void TagWorkEnded() {
  tagWork = false;
}

void EndProcess(int status) {
  status &= 0xFF;
  // When two threads end the process at once, the first one's status holds for both.
  if (int first = kNoEndYet; !endStatus.compare_exchange_strong(first, status)) {
    std::fflush(nullptr);
    _exit(first);
  }
  // Both come before anything that can wait. The stop that stopped the run waits for this release;
  // a later one cuts it short.
  const platform::os::StopEndsProcess stopEndsIt({}, status,
                                                 platform::os::StopEndsProcess::EarlierStop::kIsPast);
  watchTheEnd(status);
  // On another thread (a library's own) the main thread may be using the connections, or waiting
  // for this very thread: the end leaves the release out, and the database rolls back by itself.
  if (std::this_thread::get_id() == mainThread)
    if (TdmRegraNF* module = dataModule.load()) module->releaseConnections();
#if defined(__SANITIZE_ADDRESS__)
  // The end-of-process leak check would come after the exit handlers, which this end leaves out.
  __lsan_do_leak_check();
#endif
  // What a library left in stdio's buffers; a pipe that nobody reads holds it until the bound.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace configurator
