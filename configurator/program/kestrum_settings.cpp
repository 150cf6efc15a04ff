// kestrum-settings: writes the settings of a kestrum program folder as the host application would.
//
//   kestrum-settings --database DB [--host HOST] [--sqlserver] [--password-file FILE] FOLDER
//
// Writes the section [dados] of FOLDER/tarmelinconf.ini (the server kind, the host, the database and
// the password enciphered as kestrum deciphers it; the file's other sections stay) and, when the key
// is to come from the folder and FOLDER/tarmelinconf.key is missing, makes it with a new random key.
// The password is the first line of the password file, or else of standard input.
//
// Exit status: 0 written; 1 refused (a folder it cannot write, a password file that is not a regular
// file, a key file it cannot read, a settings file it cannot read whole or write, a password it
// cannot store): one line on stderr, the settings file as it was, no new key file; 2 a wrong command
// line.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/standard_descriptors.h"
#include "support/password_cipher.h"
#include "support/password_file.h"
#include "support/settings.h"

namespace {

enum ExitStatus { kWritten = 0, kRefused = 1, kCommandLine = 2 };

const char kUsage[] =
    "usage: kestrum-settings --database DB [--host HOST] [--sqlserver] [--password-file FILE] FOLDER\n"
    "  DB is the database file (the path on the server with --host), or the SQL Server database with\n"
    "  --sqlserver; without --password-file the password is the first line of standard input.\n";

struct Arguments {
  std::string database;
  std::string host;
  bool sqlServer = false;
  std::optional<std::string> passwordFile;
  std::string folder;  // ends with "/"
};

// Throws std::invalid_argument naming what is wrong.
Arguments parseArguments(const std::vector<std::string>& args) {
  Arguments result;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--database")
      result.database = value();
    else if (arg == "--host")
      result.host = value();
    else if (arg == "--sqlserver")
      result.sqlServer = true;
    else if (arg == "--password-file")
      result.passwordFile = value();
    else if (arg.size() > 1 && arg.starts_with("-"))
      throw std::invalid_argument("unknown option " + arg);
    else
      positional.push_back(arg);
  }
  if (result.database.empty()) throw std::invalid_argument("--database is required");
  if (positional.size() != 1) throw std::invalid_argument("one FOLDER expected");
  result.folder = positional.front();
  if (result.folder.empty()) throw std::invalid_argument("the FOLDER is empty");
  if (!result.folder.ends_with('/')) result.folder += '/';
  return result;
}

// A person typing the password sees nothing of it; the terminal echoes again afterwards, also when
// a signal ends the program meanwhile.
termios echoing;
void restoreEcho(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &echoing);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

class EchoOff {
 public:
  EchoOff() : on_(::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &echoing) == 0) {
    if (!on_) return;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, restoreEcho);
    termios silent = echoing;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::cerr << "database password: " << std::flush;
  }
  ~EchoOff() {
    if (!on_) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &echoing);
    std::cerr << "\n";
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool on_;
};

// The first line of standard input, without its CR LF or LF.
std::string passwordFromStandardInput() {
  constexpr std::size_t kLineLimit = 4096;
  const EchoOff echoOff;
  std::string line;
  bool ended = false;  // a line break came
  for (char c; line.size() <= kLineLimit;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
    if (n == 0 || c == '\n') {
      ended = n == 1;
      break;
    }
    line += c;
  }
  if (line.size() > kLineLimit) throw std::runtime_error("the password on standard input is too long");
  if (line.empty() && !ended) throw std::runtime_error("no password on standard input");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void writeSettings(const Arguments& args) {
  const std::string password =
      args.passwordFile ? support::ReadPasswordFile(*args.passwordFile) : passwordFromStandardInput();
  bool madeKey = false;
  try {
    support::writeSettingsTo(args.folder, args.host, args.database, password, args.sqlServer, [&] {
      // The key is where kestrum looks for it, made in the folder when missing; only once nothing
      // else refuses the settings, so that a refused run leaves no new key file behind.
      return support::loadOrMakePasswordKey(args.folder, &madeKey);
    });
  } catch (...) {
    // Nor does one whose settings could not be written (a full disk, a file size limit).
    if (madeKey) ::unlink((args.folder + support::kKeyFileName).c_str());
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A closed stderr would be the number of the next file opened, and a message would go into it.
  if (!platform::os::OpenMissingStandardDescriptors()) return kRefused;
  // A write past the file size limit fails, and is refused like any other, instead of ending the
  // program halfway.
  ::signal(SIGXFSZ, SIG_IGN);
  Arguments args;
  try {
    args = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "kestrum-settings: " << e.what() << "\n" << kUsage;
    return kCommandLine;
  }
  try {
    writeSettings(args);
    return kWritten;
  } catch (const std::exception& e) {
    std::cerr << "kestrum-settings: " << e.what() << "\n";
    return kRefused;
  }
}
