#pragma once
// Internals of the Firebird driver: the attachment with its transactions and statement cache,
// prepared statements with their descriptor areas, and error texts.

#include <ibase.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement_cache.h"

namespace platform::db::firebird {

// The server's message lines of a status vector, joined by line breaks.
std::string statusText(const ISC_STATUS* status);
// Throws DatabaseError with the status text when the status vector holds an error.
void check(const ISC_STATUS* status);

// A descriptor area (XSQLDA) of any size.
class Sqlda {
 public:
  explicit Sqlda(int columns = 1);
  ~Sqlda();
  Sqlda(const Sqlda&) = delete;
  Sqlda& operator=(const Sqlda&) = delete;
  XSQLDA* get() const { return da_; }
  XSQLDA* operator->() const { return da_; }
  void resize(int columns);

 private:
  XSQLDA* da_ = nullptr;
};

class Session;

// A prepared statement with the descriptions of its parameters and columns and room for one row.
class Statement {
 public:
  Statement(Session& session, const std::string& sql, isc_tr_handle* tr);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  isc_stmt_handle* handle() { return &handle_; }
  int type() const { return type_; }
  Sqlda& input() { return in_; }
  Sqlda& output() { return out_; }
  bool inUse = false;
  bool cursorOpen = false;

  // Closes an open cursor; errors are ignored (the transaction may already have closed it).
  void closeCursor();

 private:
  Session& session_;
  isc_stmt_handle handle_ = 0;
  int type_ = 0;
  Sqlda in_;
  Sqlda out_;
  std::vector<std::vector<char>> buffers_;
  std::vector<short> nulls_;
};

class Session {
 public:
  Session(const std::string& database, const std::string& user, const std::string& password,
          const std::string& role, int dialect, const std::string& charset);
  ~Session();

  bool attached() const { return db_ != 0; }
  isc_db_handle* db() { return &db_; }
  int dialect() const { return dialect_; }
  void detach();

  // A read-committed transaction of its own; the caller commits or rolls it back.
  isc_tr_handle startOwnTransaction();
  // Transactions of open queries: a detach rolls them back (a server refuses to detach while a
  // transaction is open) and zeroes their handles.
  void track(isc_tr_handle* tr) { tracked_.insert(tr); }
  void untrack(isc_tr_handle* tr) { tracked_.erase(tr); }
  static void commit(isc_tr_handle& tr);
  static void rollbackQuietly(isc_tr_handle& tr);

  // Runs `work(tr)` in the explicit transaction, or in one of its own that commits after it (and
  // is rolled back when the work or the commit fails).
  template <typename Work>
  void inTransaction(Work&& work) {
    requireAttached();
    if (explicitTransaction) {
      isc_tr_handle tr = explicitTransaction;
      work(&tr);
      return;
    }
    isc_tr_handle tr = startOwnTransaction();
    try {
      work(&tr);
      commit(tr);
    } catch (...) {
      rollbackQuietly(tr);
      throw;
    }
  }

  // The explicit transaction, when one is active; its generation changes every time one ends.
  isc_tr_handle explicitTransaction = 0;
  unsigned transactionGeneration = 0;

  // A prepared statement for the text, taken from the cache when there is an idle one.
  std::shared_ptr<Statement> cachedStatement(const std::string& sql, isc_tr_handle* tr);
  void clearCache() { cache_.clear(); }
  std::size_t cacheSize() const { return cache_.size(); }

  void requireAttached() const;

 private:
  isc_db_handle db_ = 0;
  int dialect_ = 3;
  std::set<isc_tr_handle*> tracked_;
  StatementCache<Statement> cache_{128};
};

}  // namespace platform::db::firebird
