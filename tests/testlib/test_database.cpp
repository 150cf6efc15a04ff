/*
 * Copies the template database to a temporary file of its own for each TestDatabase and opens
 * embedded connections to that copy. runScript splits a script into statements at line-ending
 * semicolons for any connection, and run only opens a fresh connection for it. shareWithServer and
 * loopbackServer let a test reach a file through the Firebird server on loopback instead.
 */
#include "tests/testlib/test_database.h"

#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/db/firebird/firebird_connection.h"
#include "platform/text/blanks.h"

namespace testlib {
namespace text = platform::text;

const std::string& templateDatabasePath() {
  static const std::string path = KESTRUM_TEMPLATE_DATABASE;
  return path;
}

TestDatabase::TestDatabase() {
  namespace fs = std::filesystem;
  if (!fs::exists(templateDatabasePath()))
    throw std::runtime_error("Template database missing: " + templateDatabasePath());
  std::string pattern = (fs::temp_directory_path() / "kestrum-test-XXXXXX.fdb").string();
  // mkstemps keeps the four-character ".fdb" suffix after the X characters and creates the empty
  // file, which reserves the name. copy_file must then overwrite that file, or it would fail
  // because the target exists.
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) throw std::runtime_error("Cannot create a temporary database file");
  close(fd);
  path_ = pattern;
  fs::copy_file(templateDatabasePath(), path_, fs::copy_options::overwrite_existing);
}

TestDatabase::~TestDatabase() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::unique_ptr<platform::db::Connection> TestDatabase::connect() const {
  return std::make_unique<platform::db::FirebirdConnection>(path_, "SYSDBA", "", "", 3, "WIN1252");
}

void TestDatabase::run(const std::string& sqlScript) const {
  runScript(*connect(), sqlScript);
}

// Each line is taken with its newline, and a statement ends only at a line whose trimmed end is
// ';'. So "x; y;" on one line runs as the single statement "x; y". A lone ';' gives a blank
// statement, which is skipped, and text after the last ';' still runs.
void runScript(platform::db::Connection& connection, const std::string& sqlScript) {
  std::string statement;
  std::size_t pos = 0;
  while (pos < sqlScript.size()) {
    std::size_t eol = sqlScript.find('\n', pos);
    std::string line = sqlScript.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos + 1);
    pos = eol == std::string::npos ? sqlScript.size() : eol + 1;
    std::string body(text::TrimEnd(line, text::Blank::kSourceText));
    if (!body.empty() && body.back() == ';') {
      body.pop_back();
      statement += body;
      if (!text::Trim(statement, text::Blank::kSourceText).empty()) connection.execute(statement);
      statement.clear();
    } else {
      statement += line;
    }
  }
  if (!text::Trim(statement, text::Blank::kSourceText).empty()) connection.execute(statement);
}

bool TestDatabase::shareWithServer() const {
  // Only root changes the owner; any other user gets true and the file stays as it is.
  if (geteuid() != 0) return true;
  const passwd* firebird = getpwnam("firebird");
  return firebird != nullptr && chown(path_.c_str(), firebird->pw_uid, firebird->pw_gid) == 0;
}

std::optional<LoopbackServer> loopbackServer() {
  const char* named = std::getenv("KESTRUM_FIREBIRD_DIR");
  const std::string dir = named != nullptr ? named : "/tmp/kestrum-firebird";
  int port = 0;
  // A missing or unreadable port file leaves port at 0, and the range check turns that into
  // nothing.
  std::ifstream(dir + "/port") >> port;
  if (port <= 0 || port > 65535) return std::nullopt;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool listening = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  if (!listening) return std::nullopt;
  LoopbackServer server{"localhost/" + std::to_string(port), ""};
  // The password is read as one whitespace-delimited word and stays empty without the file.
  std::ifstream(dir + "/sysdba.password") >> server.password;
  return server;
}

}  // namespace testlib
