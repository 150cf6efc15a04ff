#pragma once
// A fresh host database per test: a copy of the template built from tests/fixtures (schema and
// seed data), in a file of its own that is deleted with the object. One embedded file can be open
// in one process only, so tests that run in parallel each take their own copy.

#include <memory>
#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace testlib {

class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& path() const { return path_; }

  // A new open embedded connection: user SYSDBA, charset WIN1252.
  std::unique_ptr<platform::db::Connection> connect() const;

  // Runs statements separated by ';' at line ends, each committed. Text is Windows-1252.
  void run(const std::string& sqlScript) const;

  // Lets the Firebird server open the file too: run as root, the server runs as user firebird and
  // opens only what that user may write. False when that cannot be done.
  bool shareWithServer() const;

 private:
  std::string path_;
};

// Runs statements separated by ';' at line ends on the connection, each committed, as
// TestDatabase::run does on its own.
void runScript(platform::db::Connection& connection, const std::string& sqlScript);

// The Firebird server that scripts/firebird-server runs on loopback, at the port it recorded.
struct LoopbackServer {
  std::string host;      // "localhost/<port>": a settings file's host, or what goes before ":" and the path
  std::string password;  // SYSDBA's; empty when a server listens there that the script did not start
};
// Nothing when the script recorded no port or nothing listens on it.
std::optional<LoopbackServer> loopbackServer();

// The template database file (built with the tests).
const std::string& templateDatabasePath();

}  // namespace testlib
