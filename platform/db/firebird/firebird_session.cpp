/*
 * Implements the Firebird internals: attaching with a parameter block, transactions, prepared
 * statements with descriptor areas sized to their statements, and error text from status vectors.
 * A Session owns the attachment; detach clears its statement cache, rolls back tracked and
 * explicit transactions, then detaches. A Statement prepares against a transaction and grows its
 * descriptor areas when the server reports more columns or parameters than they hold. It then
 * gives each output column its own row buffer and null indicator.
 */
#include "platform/db/firebird/firebird_session.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// The client library keeps character set converters for the life of the process; they are its
// own, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\n";
}
#endif

namespace platform::db::firebird {
namespace {

// Each entry is its tag, one length byte, then the bytes, so a value over 255 bytes cannot be
// written.
void addText(std::string& dpb, char tag, const std::string& value) {
  if (value.size() > 255) throw DatabaseError("Connection parameter too long");
  dpb += tag;
  dpb += static_cast<char>(value.size());
  dpb += value;
}

void addNumber(std::string& dpb, char tag, int value) {
  dpb += tag;
  dpb += char(4);
  // Four bytes, low byte first: dialect 3 is written as 03 00 00 00.
  for (int i = 0; i < 4; ++i) dpb += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::size_t bufferSize(const XSQLVAR& v) {
  // The low bit of sqltype only marks a nullable column, so it is masked off.
  switch (v.sqltype & ~1) {
    case SQL_VARYING:
      // VARCHAR data carries a two-byte length before the text; CHAR gets one byte beyond its
      // length.
      return v.sqllen + 2;
    case SQL_TEXT:
      return v.sqllen + 1;
    default:
      return v.sqllen > 0 ? v.sqllen : 8;
  }
}

}  // namespace

std::string statusText(const ISC_STATUS* status) {
  std::string text;
  const ISC_STATUS* p = status;
  char line[1024];
  // fb_interpret moves p through the status vector and gives one message line per call until none
  // remain.
  while (fb_interpret(line, sizeof line, &p) > 0) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text.empty() ? "Unknown database error" : text;
}

void check(const ISC_STATUS* status) {
  // The vector holds an error when its first item is 1 (isc_arg_gds) and the error code after it
  // is not zero.
  if (status[0] == 1 && status[1] != 0) throw DatabaseError(statusText(status));
}

Sqlda::Sqlda(int columns) {
  resize(columns);
}

Sqlda::~Sqlda() {
  std::free(da_);
}

void Sqlda::resize(int columns) {
  // At least one slot, so a statement with no columns still gets an area.
  if (columns < 1) columns = 1;
  std::free(da_);
  // calloc zeroes the area, so sqld and every sqlvar start at zero.
  da_ = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns)));
  if (!da_) throw std::bad_alloc();
  da_->version = SQLDA_VERSION1;
  da_->sqln = static_cast<ISC_SHORT>(columns);
}

Statement::Statement(Session& session, const std::string& sql, isc_tr_handle* tr)
    : session_(session), in_(4), out_(16) {
  ISC_STATUS_ARRAY st;
  isc_dsql_allocate_statement(st, session.db(), &handle_);
  check(st);
  try {
    isc_dsql_prepare(st, tr, &handle_, 0, sql.c_str(), static_cast<unsigned short>(session.dialect()),
                     out_.get());
    check(st);
    // sqld is the real column count; when it exceeds the room in sqln, the area grows and the
    // statement is described again.
    if (out_->sqld > out_->sqln) {
      out_.resize(out_->sqld);
      isc_dsql_describe(st, &handle_, static_cast<unsigned short>(session.dialect()), out_.get());
      check(st);
    }
    isc_dsql_describe_bind(st, &handle_, static_cast<unsigned short>(session.dialect()), in_.get());
    check(st);
    // The parameter area gets the same regrow step as the columns.
    if (in_->sqld > in_->sqln) {
      in_.resize(in_->sqld);
      isc_dsql_describe_bind(st, &handle_, static_cast<unsigned short>(session.dialect()), in_.get());
      check(st);
    }

    const char items[] = {isc_info_sql_stmt_type};
    char info[16];
    isc_dsql_sql_info(st, &handle_, sizeof items, items, sizeof info, info);
    check(st);
    // The reply is the item tag, a two-byte little-endian length, then the value; type_ stays 0
    // when the tag does not come first.
    if (info[0] == isc_info_sql_stmt_type) {
      const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
      type_ = static_cast<int>(isc_vax_integer(info + 3, len));
    }

    const int columns = out_->sqld;
    buffers_.resize(columns);
    nulls_.assign(columns, 0);
    for (int i = 0; i < columns; ++i) {
      XSQLVAR& v = out_->sqlvar[i];
      buffers_[i].assign(bufferSize(v), 0);
      // Each output column points at its own buffer and null indicator, which stay in place
      // because these vectors are not resized again.
      v.sqldata = buffers_[i].data();
      v.sqlind = &nulls_[i];
    }
  } catch (...) {
    // The handle is dropped here, since the destructor does not run for a statement whose
    // constructor threw.
    isc_dsql_free_statement(st, &handle_, DSQL_drop);
    throw;
  }
}

Statement::~Statement() {
  // Frees the statement only while the session is attached.
  if (handle_ && session_.attached()) {
    ISC_STATUS_ARRAY st;
    isc_dsql_free_statement(st, &handle_, DSQL_drop);
  }
}

void Statement::closeCursor() {
  if (!cursorOpen) return;
  // Marked closed first, so even with a detached session the cursor counts as closed.
  cursorOpen = false;
  if (!session_.attached()) return;
  ISC_STATUS_ARRAY st;
  isc_dsql_free_statement(st, &handle_, DSQL_close);
}

namespace {

// A local database name that is a folder or a device is refused before the engine sees it: its own
// words for these ("already opened", "Is a directory") do not say what is wrong. A name with a host
// before its colon is opened by a server, whose files are not ours to look at.
void refuseLocalNonFile(const std::string& database) {
  // "srv:/db" is left to its server, while "/srv:db" and "db.fdb" are looked at.
  if (database.empty() || (database.front() != '/' && database.find(':') != std::string::npos)) return;
  struct stat status {};
  if (::stat(database.c_str(), &status) != 0) return;  // missing: the engine says so itself
  if (S_ISDIR(status.st_mode))
    throw DatabaseError("The database \"" + database + "\" is a folder, not a database file");
  if (!S_ISREG(status.st_mode))
    throw DatabaseError("The database \"" + database + "\" is a device, not a database file");
}

}  // namespace

Session::Session(const std::string& database, const std::string& user, const std::string& password,
                 const std::string& role, int dialect, const std::string& charset)
    : dialect_(dialect) {
  refuseLocalNonFile(database);
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  if (!user.empty()) addText(dpb, isc_dpb_user_name, user);
  if (!password.empty()) addText(dpb, isc_dpb_password, password);
  if (!role.empty()) addText(dpb, isc_dpb_sql_role_name, role);
  if (!charset.empty()) addText(dpb, isc_dpb_lc_ctype, charset);
  // The dialect always goes into the block, even when the other entries are left out as empty.
  addNumber(dpb, isc_dpb_sql_dialect, dialect);
  ISC_STATUS_ARRAY st;
  isc_attach_database(st, 0, database.c_str(), &db_, static_cast<short>(dpb.size()), dpb.data());
  // The block held the password: wipe it before it goes back to the heap.
  std::memset(dpb.data(), 0, dpb.size());
  if (st[0] == 1 && st[1] != 0) {
    // The handle is zeroed so nothing half made remains; the destructor does not run after this
    // throw.
    db_ = 0;
    throw DatabaseError(statusText(st));
  }
}

Session::~Session() {
  detach();
}

void Session::detach() {
  if (!db_) return;
  // Cached statements are freed first, while the attachment still exists.
  clearCache();
  ISC_STATUS_ARRAY st;
  // Tracked query transactions are rolled back and zeroed through their pointers, so those queries
  // find no transaction left.
  for (isc_tr_handle* tr : tracked_) rollbackQuietly(*tr);
  tracked_.clear();
  if (explicitTransaction) {
    isc_rollback_transaction(st, &explicitTransaction);
    explicitTransaction = 0;
    // Advancing the generation makes queries of the explicit transaction refuse to fetch after the
    // detach.
    ++transactionGeneration;
  }
  isc_detach_database(st, &db_);
  db_ = 0;
}

void Session::requireAttached() const {
  if (!db_) throw DatabaseError("Database is not connected");
}

isc_tr_handle Session::startOwnTransaction() {
  requireAttached();
  // Writable, read-committed with record versions, waiting on lock conflicts.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
  isc_tr_handle tr = 0;
  ISC_STATUS_ARRAY st;
  isc_start_transaction(st, &tr, 1, &db_, static_cast<unsigned short>(sizeof tpb), tpb);
  check(st);
  return tr;
}

void Session::commit(isc_tr_handle& tr) {
  ISC_STATUS_ARRAY st;
  isc_commit_transaction(st, &tr);
  check(st);
  // Only a successful commit zeroes the handle; on failure it stays set for a rollback.
  tr = 0;
}

void Session::rollbackQuietly(isc_tr_handle& tr) {
  if (!tr) return;
  ISC_STATUS_ARRAY st;
  isc_rollback_transaction(st, &tr);
  // Errors are ignored and the handle is zeroed either way.
  tr = 0;
}

std::shared_ptr<Statement> Session::cachedStatement(const std::string& sql, isc_tr_handle* tr) {
  // The factory runs only when the cache has no statement to give for this text, and it prepares
  // against the caller's transaction.
  return cache_.take(sql, [&] { return std::make_shared<Statement>(*this, sql, tr); });
}

}  // namespace platform::db::firebird
