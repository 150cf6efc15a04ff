/*
 * Implements the Firebird Connection over a Session shared with its queries. FirebirdQuery runs
 * its statement either in the session's explicit transaction or in one it starts and tracks
 * itself, then serves rows one fetch at a time. finish commits that own transaction at end of
 * data, and abandon rolls it back on a failure or on release. The connection methods check for a
 * session and hand the work to it; commit and rollback advance the session's transaction
 * generation, so queries still reading in the ended transaction refuse to fetch.
 */
#include "platform/db/firebird/firebird_connection.h"

#include <algorithm>

#include "platform/db/firebird/firebird_session.h"
#include "platform/db/firebird/firebird_shape.h"
#include "platform/db/firebird/firebird_values.h"

namespace platform::db {
namespace {

using firebird::Session;
using firebird::Statement;

class FirebirdQuery : public Query {
 public:
  FirebirdQuery(std::shared_ptr<Session> session, const std::string& sql, const std::vector<Param>& params)
      : session_(std::move(session)) {
    session_->requireAttached();
    // Whether the query runs in the explicit transaction, and that transaction's generation, are
    // taken now so that next() can later tell the transaction has ended.
    explicit_ = session_->explicitTransaction != 0;
    generation_ = session_->transactionGeneration;
    if (!explicit_) {
      // With no explicit transaction the query owns one; tracking its handle lets a detach roll it
      // back and zero it while the query is still open.
      ownTr_ = session_->startOwnTransaction();
      session_->track(&ownTr_);
    }
    try {
      // Texts without parameters are prepared fresh and dropped with the query; texts with
      // parameters come from the session's cache, kept by their text.
      stmt_ = params.empty() ? std::make_shared<Statement>(*session_, sql, tr())
                             : session_->cachedStatement(sql, tr());
      // The statement stays marked busy until finish or abandon clears the mark.
      stmt_->inUse = true;
      // Declared in this scope, which spans the execute calls below.
      std::vector<std::vector<char>> storage;
      std::vector<short> nulls;
      XSQLDA* in = nullptr;
      // Binding runs when params were given or the statement declares markers; otherwise no input
      // area goes to execute.
      if (!params.empty() || stmt_->input()->sqld > 0) {
        firebird::bindParams(session_->db(), tr(), stmt_->input().get(), params, storage, nulls);
        in = stmt_->input().get();
      }
      fields_ = firebird::describeColumns(stmt_->output().get());
      ISC_STATUS_ARRAY st;
      const auto dialect = static_cast<unsigned short>(session_->dialect());
      const int type = stmt_->type();
      // A SELECT opens a cursor and reads its first row at once, so the query stands on its first
      // row as Query promises.
      if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        isc_dsql_execute(st, tr(), stmt_->handle(), dialect, in);
        firebird::check(st);
        stmt_->cursorOpen = true;
        fetch();
      } else if (stmt_->output()->sqld > 0) {
        // EXECUTE PROCEDURE and RETURNING give one row without a cursor.
        isc_dsql_execute2(st, tr(), stmt_->handle(), dialect, in, stmt_->output().get());
        firebird::check(st);
        firebird::decodeRow(session_->db(), tr(), stmt_->output().get(), fields_);
        singleton_ = true;
      } else {
        // A statement with no result columns runs and ends at once: the query is at eof from the
        // start and its own transaction commits.
        isc_dsql_execute(st, tr(), stmt_->handle(), dialect, in);
        firebird::check(st);
        finish();
      }
    } catch (...) {
      // The cursor closes and the own transaction rolls back before the error goes on, since the
      // destructor does not run for an object whose constructor threw.
      abandon();
      throw;
    }
  }

  ~FirebirdQuery() override { abandon(); }

  bool eof() const override { return eof_; }

  void next() override {
    if (eof_) return;
    // The single row from execute2 was decoded in the constructor, so the next step is the end.
    if (singleton_) {
      finish();
      return;
    }
    // A query in the explicit transaction fails once that transaction has been committed or rolled
    // back, or the session detached, because the generation has moved or the handle is gone.
    if (explicit_ && (!session_->attached() || generation_ != session_->transactionGeneration))
      throw DatabaseError("The transaction of this query has ended");
    fetch();
  }

  int fieldCount() const override { return static_cast<int>(fields_.size()); }
  // at() throws std::out_of_range for an index outside the columns.
  const Field& field(int index) const override { return fields_.at(index); }

 private:
  // For explicit queries this points at the session's own field, so a handle cleared by commit or
  // rollback is seen here.
  isc_tr_handle* tr() { return explicit_ ? &session_->explicitTransaction : &ownTr_; }

  void fetch() {
    session_->requireAttached();
    ISC_STATUS_ARRAY st;
    const ISC_STATUS rc = isc_dsql_fetch(
        st, stmt_->handle(), static_cast<unsigned short>(session_->dialect()), stmt_->output().get());
    // Status 100 from isc_dsql_fetch means there are no more rows.
    if (rc == 100) {
      finish();
      return;
    }
    firebird::check(st);
    firebird::decodeRow(session_->db(), tr(), stmt_->output().get(), fields_);
  }

  // End of data: the cursor closes and a transaction of its own commits.
  void finish() {
    eof_ = true;
    // Fields read null past the end, so the last row's values are not seen again.
    for (auto& f : fields_) f.setNull();
    if (stmt_) {
      stmt_->closeCursor();
      stmt_->inUse = false;
    }
    // If this commit throws, the handle stays tracked and nonzero, and abandon rolls it back when
    // the query is released.
    if (ownTr_ && session_->attached()) {
      Session::commit(ownTr_);
      session_->untrack(&ownTr_);
    }
  }

  // Runs from the constructor's catch and from the destructor; after finish it only releases the
  // statement, since ownTr_ is already zero.
  void abandon() noexcept {
    if (stmt_) {
      stmt_->closeCursor();
      stmt_->inUse = false;
      stmt_.reset();
    }
    if (ownTr_ && session_->attached()) Session::rollbackQuietly(ownTr_);
    // Untracks even when detached, where the detach has already rolled back and zeroed the handle.
    session_->untrack(&ownTr_);
    ownTr_ = 0;
  }

  std::shared_ptr<Session> session_;
  std::shared_ptr<Statement> stmt_;
  std::vector<ValueField> fields_;
  isc_tr_handle ownTr_ = 0;
  bool explicit_ = false;
  unsigned generation_ = 0;
  bool eof_ = false;
  bool singleton_ = false;
};

}  // namespace

FirebirdConnection::FirebirdConnection(const std::string& database, const std::string& user,
                                       const std::string& password, const std::string& role, int dialect,
                                       const std::string& charset)
    : session_(std::make_shared<Session>(database, user, password, role, dialect, charset)) {}

FirebirdConnection::~FirebirdConnection() {
  close();
}

bool FirebirdConnection::connected() const {
  return session_ && session_->attached();
}

std::unique_ptr<Query> FirebirdConnection::openQuery(const std::string& sql,
                                                     const std::vector<Param>& params) {
  if (!session_) throw DatabaseError("Database is not connected");
  return std::make_unique<FirebirdQuery>(session_, sql, params);
}

void FirebirdConnection::execute(const std::string& sql) {
  if (!session_) throw DatabaseError("Database is not connected");
  // Runs in the explicit transaction, or in one of its own that commits after the statement and
  // rolls back if it fails.
  session_->inTransaction([&](isc_tr_handle* tr) {
    ISC_STATUS_ARRAY st;
    isc_dsql_execute_immediate(st, session_->db(), tr, 0, sql.c_str(),
                               static_cast<unsigned short>(session_->dialect()), nullptr);
    firebird::check(st);
  });
}

std::unique_ptr<ShapeStatement> FirebirdConnection::prepareShape(const StatementShape& shape) {
  if (!session_) throw DatabaseError("Database is not connected");
  bool strings = false;
  // The attachment's character set is asked only when some literal is a string, and only once per
  // connection.
  for (const Literal& literal : shape.literals) strings = strings || literal.kind == Literal::Kind::String;
  if (strings && attachmentCharset_ < 0) {
    auto query = openQuery(
        "select mon$character_set_id from mon$attachments where mon$attachment_id = current_connection");
    // With no row for this attachment the set cannot be known, so no shape is prepared and its
    // texts go through execute().
    if (query->eof()) return nullptr;
    attachmentCharset_ = static_cast<int>(query->field(0).asInteger());
  }
  return firebird::prepareShape(session_, shape, attachmentCharset_);
}

void FirebirdConnection::startTransaction() {
  if (!session_) throw DatabaseError("Database is not connected");
  // Only one explicit transaction at a time.
  if (session_->explicitTransaction) throw DatabaseError("A transaction is already active");
  session_->explicitTransaction = session_->startOwnTransaction();
}

void FirebirdConnection::commit() {
  if (!session_ || !session_->explicitTransaction) throw DatabaseError("No transaction is active");
  isc_tr_handle tr = session_->explicitTransaction;
  ISC_STATUS_ARRAY st;
  // The commit works on a copy, so the session's handle is cleared below only after check passes.
  isc_commit_transaction(st, &tr);
  firebird::check(st);  // a failed commit leaves the transaction active: the caller may roll back
  session_->explicitTransaction = 0;
  ++session_->transactionGeneration;
}

void FirebirdConnection::rollback() {
  if (!session_ || !session_->explicitTransaction) throw DatabaseError("No transaction is active");
  ISC_STATUS_ARRAY st;
  isc_rollback_transaction(st, &session_->explicitTransaction);
  // Handle and generation are cleared before the status is checked, so even a failed rollback
  // leaves no explicit transaction behind.
  session_->explicitTransaction = 0;
  ++session_->transactionGeneration;
  firebird::check(st);
}

bool FirebirdConnection::inTransaction() const {
  return session_ && session_->explicitTransaction != 0;
}

void FirebirdConnection::close() {
  if (session_) session_->detach();
}

void FirebirdConnection::clearStatementCache() {
  if (session_) session_->clearCache();
}

std::size_t FirebirdConnection::cachedStatementCount() const {
  return session_ ? session_->cacheSize() : 0;
}

std::string firebirdAttachName(std::string_view hostColonPath) {
  // ":/data/x.fdb" becomes "/data/x.fdb", a bare path for the embedded engine; "srv:/x.fdb" stays
  // as it is.
  if (!hostColonPath.empty() && hostColonPath.front() == ':') hostColonPath.remove_prefix(1);
  return std::string(hostColonPath);
}

void endFirebirdClient(std::chrono::milliseconds bound) noexcept {
  // A timeout of 0 would wait for the engine without end.
  fb_shutdown(static_cast<unsigned>(std::max<std::chrono::milliseconds::rep>(bound.count(), 1)),
              fb_shutrsn_app_stopped);
}

}  // namespace platform::db
