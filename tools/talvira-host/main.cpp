// talvira-host: a small host of libtalvira.so. Opens a Firebird database, loads the library from
// the folder of this executable, calls CalculaICMSSUBST once and prints the amount.
//
// Exit status: 0 with the amount on stdout; 1 when the call (or opening the database, or loading
// the library) raised, with the message on stderr; 2 for a wrong command line. Boxes the library
// shows go to stderr, since no Qt application runs here.

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/firebird/firebird_connection.h"
#include "platform/text/encoding.h"
#include "support/general.h"
#include "taxlib/talvira.h"
#include "tools/talvira-host/arguments.h"

namespace {

std::string ReadPassword(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the password file " + file);
  std::string line;
  std::getline(in, line);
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
