#include "platform/database.h"
#include "platform/database_engines.h"
#include "platform/servers_out_of_reach.h"

#include <QtDebug>

// The failure handler: a server connection the server or the network ended, and a new one in its
// place at the next statement outside a transaction; another session's server restore met by a
// read; and the reads that hear of failures (FailedReads), each told why.

namespace platform {

FailedReads::FailedReads(const Database& db) : db_(db), outer_(db.failures_.hearing) { db.failures_.hearing = this; }

FailedReads::~FailedReads() { db_.failures_.hearing = outer_; }

ReadFailure Database::read_failed() const {
  const ReadFailure why = failures_.met_restore ? ReadFailure::RestoreMet
                          : failures_.lost      ? ReadFailure::Unreachable
                                                : ReadFailure::Failed;
  for (FailedReads* heard = failures_.hearing; heard; heard = heard->outer_) heard->why_ = why;
  return why;
}

namespace {
constexpr char kLockNotAvailable[] = "55P03";
}  // namespace

bool Database::read_from_server(const QString& sql, const QVariantList& params,
                                const std::function<void(const Row&)>& reader, QStringList* names) const {
  // Its look at the server's locks is a read too.
  if (failures_.looking_for_restore) return read_server(sql, params, reader, names);
  const auto restore_held = [this] {
    failures_.looking_for_restore = true;
    bool asked = false;
    const bool held = restore_lock_held(&asked) && asked;
    failures_.looking_for_restore = false;
    return held;
  };
  // While another session restores, a read would only wait on the tables it makes anew.
  if (failures_.met_restore && depth_ == 0) {
    failures_.met_restore = restore_held();
    if (failures_.met_restore) {
      last_error_ = QStringLiteral("another session restores the database");
      return false;
    }
  }
  // The reader gets no row of a failed read. A session the server ended while this one was
  // idle (a restart) shows only when used: outside a transaction the read runs once more, on a
  // new session.
  if (read_server(sql, params, reader, names)) return true;
  if (failures_.lost && depth_ == 0 && recover() && read_server(sql, params, reader, names)) return true;
  // A read that gave up waiting on a lock: the tables may be those of a restore.
  if (depth_ == 0 && !failures_.lost && last_error_code_ == QLatin1String(kLockNotAvailable)) {
    const QString error = last_error_;
    failures_.met_restore = restore_held();
    last_error_ = error;
    last_error_code_ = QString::fromLatin1(kLockNotAvailable);
  }
  return false;
}

bool Database::restore_lock_held(bool* ok) const {
  if (ok) *ok = true;
  if (!is_postgresql()) return false;
  // pg_locks shows a bigint key as its high and low halves; the view waits on no lock.
  const ResultSet rs =
      query(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 "
                           "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                           "AND CAST(classid AS bigint) = ? AND CAST(objid AS bigint) = ? AND pid <> pg_backend_pid()"),
            {engines::kRestoreLock >> 32, engines::kRestoreLock & 0xffffffff});
  if (ok) *ok = rs.ok() && !rs.empty();
  return rs.ok() && !rs.empty() && rs.integer(0, 0) > 0;
}

void Database::note_lost_connection(qint64 waited_ms, const QString& server_code) const {
  if (failures_.lost || server_session_alive()) return;
  failures_.lost = std::make_unique<DatabaseLocation>(location_);
  // A server that ended the session itself (a restart, an administrator) said so: it answers.
  if (waited_ms >= engines::kSlowFailureMs && server_code.isEmpty()) engines::mark_out_of_reach(location_);
}

bool Database::recover() const {
  if (!failures_.lost) {
    if (!server_statements_) return true;
    // The session ended without a failed statement to show for it; or another connection found
    // the server out of reach, and this one's way to it is gone as well.
    if (server_session_ended())
      qWarning().noquote() << "the server connection was lost between statements:" << location_.describe();
    else if (!engines::out_of_reach(location_))
      return true;
    failures_.lost = std::make_unique<DatabaseLocation>(location_);
  }
  if (depth_ > 0) {
    last_error_ = QStringLiteral("the connection to the server was lost");
    return false;
  }
  if (engines::out_of_reach(*failures_.lost)) {
    last_error_ = QStringLiteral("the database server cannot be reached");
    return false;
  }
  // Statements of this object are only ever run by their owner: opening anew is part of the
  // next statement, whatever its constness.
  auto* self = const_cast<Database*>(this);
  const DatabaseLocation location = *failures_.lost;
  self->end_connection();  // while still marked lost: a lost session is never kept for the next window
  failures_.lost.reset();  // the new session's own set-up statements run as on any open
  if (self->connect(location)) return true;
  failures_.lost = std::make_unique<DatabaseLocation>(location);
  self->location_ = location;  // still the same database, for what callers ask of it
  qWarning().noquote() << "reconnecting failed:" << last_error_;
  return false;
}

}  // namespace platform
