#pragma once
// Connection to a Firebird database through the client library (fbclient).
//
// The database is "host:path" for a server or a bare path for the embedded engine. Without an
// explicit transaction every statement runs in a read-committed transaction of its own that commits
// when it is done (a query's when its cursor reaches the end or the query is released).
// Statements with '?' parameters are prepared once and kept by their SQL text.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace platform::db {

namespace firebird {
class Session;
}

class FirebirdConnection : public Connection {
 public:
  // Attaches at once; throws DatabaseError with the server's text when that fails.
  FirebirdConnection(const std::string& database, const std::string& user, const std::string& password,
                     const std::string& role = {}, int dialect = 3, const std::string& charset = "WIN1252");
  ~FirebirdConnection() override;
  FirebirdConnection(const FirebirdConnection&) = delete;
  FirebirdConnection& operator=(const FirebirdConnection&) = delete;

  bool connected() const override;
  std::unique_ptr<Query> openQuery(const std::string& sql, const std::vector<Param>& params = {}) override;
  void execute(const std::string& sql) override;
  // Shapes of UPDATE statements in dialect 3 (see firebird_shape.h).
  std::unique_ptr<ShapeStatement> prepareShape(const StatementShape& shape) override;
  void startTransaction() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;

  // Rolls back an explicit transaction still open and detaches. Open queries stay safe to release.
  void close();
  // Releases the prepared statements kept by SQL text (they hold metadata locks on their tables).
  void clearStatementCache();
  std::size_t cachedStatementCount() const;

 private:
  std::shared_ptr<firebird::Session> session_;
  int attachmentCharset_ = -1;  // the character set id of the connection, once asked
};

// The name to attach for a "DataBase=" value of the form host + ":" + path: an empty host means
// the local file, opened by the embedded engine through its bare path.
std::string firebirdAttachName(std::string_view hostColonPath);

// Ends this process's use of the client library, for a process that ends without its exit handlers,
// once its connections are closed: the embedded engine lets go of its shared files in the lock
// folder and removes those that no other process uses any more (its trace files), which such an end
// would leave there, one more for every process. The engine's own end gets at most `bound`; no
// connection can be made after it.
void endFirebirdClient(std::chrono::milliseconds bound) noexcept;

}  // namespace platform::db
