#include "platform/database.h"
#include "platform/database_engines.h"
#include "platform/servers_out_of_reach.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

// The access a write goes through: a lone write's own transaction, nested transactions, the write
// lock, the check of the one the write is made for, and why a transaction could not begin or
// commit.

namespace platform {

namespace {

// Admits every write.
class Unchecked final : public Acting {
 public:
  Database::WriteFailure admits(const Database&) const override { return Database::WriteFailure::None; }
};

bool changes_database(const QString& sql) { return engines::statement_kind(sql) != engines::StatementKind::Reads; }

}  // namespace

const Acting& unchecked() {
  static const Unchecked nobody;
  return nobody;
}

const Acting& Database::writer() const { return writer_ ? *writer_ : unchecked(); }

bool Database::exec(const QString& sql, const QVariantList& params) {
  if (depth_ == 0 && writer_ && changes_database(sql)) {
    // A lone write runs in a transaction of its own, so that the writer's check sees it too.
    Transaction own(*this, *writer_);
    changes_ = 0;
    if (!own.active() || !run_statement(sql, params)) return false;
    const int changed = changes_;
    if (!own.commit()) return false;
    changes_ = changed;
    return true;
  }
  return run_statement(sql, params);
}

qint64 Database::insert(const QString& sql, const QVariantList& params) {
  if (depth_ == 0 && writer_ && changes_database(sql)) {
    Transaction own(*this, *writer_);
    changes_ = 0;
    if (!own.active()) return -1;
    const qint64 key = run_insert(sql, params);
    const int changed = changes_;
    if (key < 0 || !own.commit()) return -1;
    changes_ = changed;
    return key;
  }
  return run_insert(sql, params);
}

namespace {
QString savepoint_name(int depth) { return QStringLiteral("level%1").arg(depth); }

// The lock every writing transaction of one database takes first, so that writers queue as
// on SQLite.
constexpr qint64 kWriteLock = 0x52454147454e54;  // "REAGENT"
}  // namespace

bool Database::take_restore_lock() {
  if (!is_postgresql()) return true;
  return depth_ > 0 && query(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {engines::kRestoreLock}).ok();
}

bool Database::begin(const Acting& acting) {
  if (depth_ > 0) {
    if (aborted_ || !exec(QStringLiteral("SAVEPOINT ") + savepoint_name(depth_))) return false;
    ++depth_;
    return true;
  }
  write_failure_ = WriteFailure::Failed;
  transaction_id_.clear();
  last_error_code_.clear();
  if (!is_postgresql()) {
    const engines::WaitCursor waiting;  // for another writer's lock
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      if (sqlite_ && (sqlite3_errcode(sqlite_) & 0xff) == SQLITE_BUSY) write_failure_ = WriteFailure::Busy;
      return false;
    }
    depth_ = 1;
  } else {
    // Nothing has run yet when BEGIN finds the session lost: it runs once more on a new one.
    if (!exec(QStringLiteral("BEGIN")) && !(failures_.lost && exec(QStringLiteral("BEGIN")))) return false;
    depth_ = 1;
    aborted_ = false;
    // The transaction's id comes with the lock: it tells later whether a commit whose answer was
    // lost was made.
    const ResultSet locked = query(
        plan_once(QStringLiteral("SELECT CAST(pg_current_xact_id() AS text) FROM (SELECT pg_advisory_xact_lock(?)) l")),
        {kWriteLock});
    if (!locked.ok() || locked.empty()) {
      if (last_error_code_ == QLatin1String("55P03")) write_failure_ = WriteFailure::Busy;  // lock_not_available
      rollback();
      return false;
    }
    transaction_id_ = locked.text(0, 0);
  }
  // Only a connection opened for someone's writes (set_writer) checks them: one nobody writes for
  // serves the program's upkeep.
  const WriteFailure refused = writer_ ? acting.admits(*this) : WriteFailure::None;
  // A check whose own read failed inside the server's transaction refused nothing, but left no
  // transaction to write in.
  if (refused != WriteFailure::None || aborted_) {
    if (!aborted_) write_failure_ = refused == WriteFailure::UserGone ? refused : WriteFailure::Refused;
    rollback();
    return false;
  }
  write_failure_ = WriteFailure::None;
  return true;
}

void Database::after_transaction(std::function<void()> then) {
  if (depth_ > 0)
    after_transaction_.push_back(std::move(then));
  else
    then();
}

void Database::run_after_transaction() {
  const std::vector<std::function<void()>> waiting = std::move(after_transaction_);
  after_transaction_.clear();
  for (const auto& then : waiting) then();
}

bool Database::commit() {
  if (depth_ <= 0) return false;
  // The server ends a transaction with a failed statement in it by rolling it back, even when
  // told to commit: that is no success.
  if (aborted_) return false;
  if (depth_ > 1) {
    if (!exec(QStringLiteral("RELEASE ") + savepoint_name(depth_ - 1))) return false;
    --depth_;
    return true;
  }
  // A session lost before COMMIT could leave took its transaction with it: nothing was made.
  if (!recover()) {
    write_failure_ = WriteFailure::Failed;
    return false;
  }
  if (exec(QStringLiteral("COMMIT"))) {
    depth_ = 0;
    run_after_transaction();
    return true;
  }
  write_failure_ = WriteFailure::Failed;
  if (!is_postgresql() || !failures_.lost || transaction_id_.isEmpty()) return false;
  // The session went while COMMIT was on its way: the server may have made it or not.
  depth_ = 0;
  aborted_ = false;
  write_failure_ = lost_commit_outcome();
  run_after_transaction();
  return write_failure_ == WriteFailure::None;
}

void Database::rollback() {
  if (depth_ <= 0) return;
  --depth_;
  if (depth_ == 0) {
    aborted_ = false;
    // A lost session took its transaction with it; the next statement opens a new one.
    if (!failures_.lost) {
      // SQLite may already have rolled back on its own after some errors.
      if (is_postgresql())
        exec(QStringLiteral("ROLLBACK"));
      else if (sqlite3* h = handle(); h && !sqlite3_get_autocommit(h))
        exec(QStringLiteral("ROLLBACK"));
      aborted_ = false;
    }
    run_after_transaction();
    return;
  }
  // Undo the inner part, then drop its savepoint; the outer transaction stays open.
  exec(QStringLiteral("ROLLBACK TO ") + savepoint_name(depth_));
  aborted_ = false;
  exec(QStringLiteral("RELEASE ") + savepoint_name(depth_));
}

Database::WriteFailure Database::lost_commit_outcome() {
  const QString id = transaction_id_;
  transaction_id_.clear();
  // The server may need a moment to let the ended session go, or to start again after a fast
  // restart; meanwhile the transaction shows as in progress or the server is not there.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    const ResultSet status = query(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))"), {id});
    if (status.ok() && status.text(0, 0) == QLatin1String("committed")) return WriteFailure::None;
    if (status.ok() && status.text(0, 0) == QLatin1String("aborted")) return WriteFailure::Failed;
    if (waited.elapsed() >= engines::kSlowFailureMs || engines::out_of_reach(location_)) return WriteFailure::OutcomeUnknown;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace platform
