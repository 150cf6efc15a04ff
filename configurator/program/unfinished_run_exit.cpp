#include "configurator/program/unfinished_run_exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "interpreter/ffi/faulted_libraries.h"
#include "platform/text/encoding.h"
#include "platform/ui/message_box.h"

namespace configurator {

const char* const kExitMidRunMessage =
    "Sa\xED"
    "da do programa (exit) no meio da execu\xE7\xE3o, pedida por uma biblioteca externa: nenhuma "
    "altera\xE7\xE3o desta execu\xE7\xE3o foi gravada";

namespace {

std::atomic<const support::LoggedComponent*> unfinished{nullptr};

void EndUnfinishedRun() {
  const support::LoggedComponent* owner = unfinished.exchange(nullptr);
  if (owner == nullptr) return;
  platform::ui::showOnStderr(
      {.caption = "Erro", .text = kExitMidRunMessage, .icon = platform::ui::Icon::Error});
  support::GravaLogErro(owner, kExitMidRunMessage, false, "");
  // Nothing else that exit would still do serves a run that ends so.
  std::fflush(nullptr);
  _exit(1);
}

[[noreturn]] void EndFailedRun() {
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void watchUnfinishedRun(const support::LoggedComponent& owner) {
  // Exit runs its handlers in the reverse order of registration, after destroying what was made
  // since: what the handler needs is made before it is registered.
  static const bool registered = [] {
    platform::text::ForTerminal("");
    // After a library faulted, an exit ends the process before the handlers registered earlier.
    interpreter::ffi::SetProgramEndAfterFault(&EndUnfinishedRun);
    return std::atexit(&EndUnfinishedRun) == 0;
  }();
  if (registered) unfinished = &owner;
}

void unfinishedRunEnded(bool failed) {
  unfinished = nullptr;
  if (failed) std::set_terminate(&EndFailedRun);
}

}  // namespace configurator
