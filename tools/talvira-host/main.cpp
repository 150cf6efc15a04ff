// talvira-host: a small host of libtalvira.so. Opens a Firebird database, loads the library from
// the folder of this executable, calls CalculaICMSSUBST once and prints the amount.
//
// The database is opened in the embedded engine's shared mode (a "firebird" folder beside the
// executable, as kestrum makes its own), so that it works beside a running kestrum.
//
// Exit status (kExit...): 0 with the amount on stdout; 1 when the call (or opening the database, or
// loading the library) raised, with the message on stderr; 2 for a wrong command line; 3 when a
// check of the library failed (a store or customer without a state, a movement kind or a kind of
// person not informed): the library's message on stderr, nothing on stdout, since the 0 the call
// returns then is no amount. Boxes the library shows go to stderr, since no Qt application runs
// here.

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/firebird/firebird_connection.h"
#include "platform/db/firebird/firebird_shared_engine.h"
#include "platform/os/standard_descriptors.h"
#include "platform/text/encoding.h"
#include "support/general.h"
#include "support/password_file.h"
#include "taxlib/talvira.h"
#include "tools/talvira-host/arguments.h"
#include "tools/talvira-host/stderr_capture.h"

namespace {

enum ExitStatus { kExitAmount = 0, kExitRaised = 1, kExitCommandLine = 2, kExitCheckFailed = 3 };

talvira::CalculaICMSSUBSTFn LoadLibrary() {
  const std::string path = support::PastaAplicacao() + "libtalvira.so";
  // Kept loaded until the process ends: an exception thrown by the library may still be alive.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  void* symbol = dlsym(library, "CalculaICMSSUBST");
  if (symbol == nullptr) throw std::runtime_error(dlerror());
  return reinterpret_cast<talvira::CalculaICMSSUBSTFn>(symbol);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed stderr would be the number of the next file opened (the engine's lock files), and the
  // messages would go into it.
  if (!platform::os::OpenMissingStandardDescriptors()) return kExitRaised;
  talvira_host::Arguments args;
  try {
    args = talvira_host::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "talvira-host: " << e.what() << "\n" << talvira_host::kUsage;
    return kExitCommandLine;
  }

  // Beside a running kestrum the database file is open in the shared mode, which this process must
  // take as well; where its folder cannot be made it opens the file alone.
  std::string why;
  if (!platform::db::useSharedEmbeddedEngine(support::PastaAplicacao() + "firebird", &why))
    std::cerr << "talvira-host: the shared mode of the embedded database engine is not set up (" << why
              << "): the database file cannot be open in another process at the same time\n";

  try {
    const std::string password =
        args.passwordFile ? support::ReadPasswordFile(*args.passwordFile) : std::string();
    platform::db::FirebirdConnection connection(platform::db::firebirdAttachName(args.database), args.user,
                                                password);
    talvira::CalculaICMSSUBSTFn calcula = LoadLibrary();
    talvira_host::StderrCapture capture;
    double result = 0;
    try {
      result = calcula(connection, args.codPro, args.codLoja, args.codCli, args.tipoMovimento, args.valor,
                       args.valorAdicional, args.percIncluso, args.ignoraValidacao);
    } catch (...) {
      std::cerr << capture.end();
      throw;
    }
    const std::string said = capture.end();
    std::cerr << said;
    // The only box after which the call returns 0 is the error box of a failed check.
    if (result == 0 && said.find(platform::text::ForTerminal("[Erro] ")) != std::string::npos)
      return kExitCheckFailed;
    std::cout << talvira_host::ShortestText(result) << "\n";
    return kExitAmount;
  } catch (const std::exception& e) {
    std::cerr << platform::text::ForTerminal(e.what()) << "\n";
    return kExitRaised;
  }
}
