// talvira-host: a small host of libtalvira.so. Opens a Firebird database, loads the library from
// the folder of this executable, calls CalculaICMSSUBST once and prints the amount.
//
// The database is opened in the embedded engine's shared mode (a "firebird" folder beside the
// executable, as kestrum makes its own), so that it works beside a running kestrum.
//
// Exit status: 0 with the amount on stdout; 1 when the call (or opening the database, or loading
// the library) raised, with the message on stderr; 2 for a wrong command line. Boxes the library
// shows go to stderr, since no Qt application runs here.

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
#include "platform/os/regular_file.h"
#include "platform/text/encoding.h"
#include "support/general.h"
#include "taxlib/talvira.h"
#include "tools/talvira-host/arguments.h"

namespace {

// The first line of a regular file: a folder, a pipe or a device is no password file.
std::string ReadPassword(const std::string& file) {
  constexpr std::size_t kPasswordFileLimit = 4096;
  platform::os::FileContents contents = platform::os::ReadRegularFile(file, kPasswordFileLimit);
  if (!contents.read())
    throw std::runtime_error("cannot read the password file " + file + ": " + contents.reason());
  std::string line = contents.bytes.substr(0, contents.bytes.find('\n'));
  std::fill(contents.bytes.begin(), contents.bytes.end(), '\0');
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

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
  talvira_host::Arguments args;
  try {
    args = talvira_host::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "talvira-host: " << e.what() << "\n" << talvira_host::kUsage;
    return 2;
  }

  // Beside a running kestrum the database file is open in the shared mode, which this process must
  // take as well; where its folder cannot be made it opens the file alone.
  std::string why;
  if (!platform::db::useSharedEmbeddedEngine(support::PastaAplicacao() + "firebird", &why))
    std::cerr << "talvira-host: the shared mode of the embedded database engine is not set up (" << why
              << "): the database file cannot be open in another process at the same time\n";

  try {
    const std::string password = args.passwordFile ? ReadPassword(*args.passwordFile) : std::string();
    platform::db::FirebirdConnection connection(platform::db::firebirdAttachName(args.database), args.user,
                                                password);
    talvira::CalculaICMSSUBSTFn calcula = LoadLibrary();
    const double result = calcula(connection, args.codPro, args.codLoja, args.codCli, args.tipoMovimento,
                                  args.valor, args.valorAdicional, args.percIncluso, args.ignoraValidacao);
    std::cout << talvira_host::ShortestText(result) << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << platform::text::ForTerminal(e.what()) << "\n";
    return 1;
  }
}
