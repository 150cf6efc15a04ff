// A batch run in a process of its own that kills itself at a chosen point, for the tests of what a
// killed run leaves behind.
//
//   tag_run_child DATABASE FOLDER ORDER POINT
//
// POINT names the stage at which the process kills itself (logs-written, committed, finished), or
// "committing": killed from another thread while the commit runs. The folder is the program folder
// (ending with "/"), where regrasNF lives.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "configurator/rules/tag_run.h"
#include "platform/db/firebird/firebird_connection.h"

using configurator::TagRunStage;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: tag_run_child DATABASE FOLDER ORDER POINT\n", stderr);
    return 2;
  }
  const std::string point = argv[4];
  std::thread killer;
  configurator::TagRunOptions options;
  options.pasta = argv[2];
  options.onStage = [&](TagRunStage stage) {
    const bool now = (stage == TagRunStage::LogsWritten && point == "logs-written") ||
                     (stage == TagRunStage::Committed && point == "committed") ||
                     (stage == TagRunStage::Finished && point == "finished");
    if (now) std::raise(SIGKILL);
    if (stage == TagRunStage::LogsWritten && point == "committing") {
      // Starting the thread takes about as long as the commit: either may come first.
      killer = std::thread([] { std::raise(SIGKILL); });
    }
  };
  try {
    platform::db::FirebirdConnection connection(argv[1], "SYSDBA", "", "", 3, "WIN1252");
    configurator::ProcessaDocumento(1, std::stoi(argv[3]), connection, nullptr, options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // A kill that came too late for the commit ends the process here all the same.
  if (killer.joinable()) killer.join();
  return 0;
}
