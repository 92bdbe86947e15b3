#pragma once
// What the files of the database layer share behind database.h; nothing else includes it.
#include <QString>
#include <QVariant>
#include <mutex>

class QSqlQuery;

namespace platform::engines {

// Marks a read planned once per session (Database::plan_once); a comment, so that both engines
// read the statement as it stands.
inline const QString kPlanOnce = QStringLiteral("/* plan once */ ");

// A session lost only after this wait, without a word from the server, went with the network: a
// server that stops or ends a session says so, and refuses a new one at once.
constexpr qint64 kSlowFailureMs = 2000;
// The lock a server restore holds through its transaction (Database::take_restore_lock).
constexpr qint64 kRestoreLock = 0x524553544f5245;  // "RESTORE"

// A name for a new Qt connection.
QString new_connection_name();
// Guards the registry of connections and the kept server sessions.
std::recursive_mutex& registry_mutex();
// How many closed server sessions are kept; guarded by the registry mutex.
size_t& kept_limit();

// A value as the engines bind it: dates as stored texts.
QVariant bindable(const QVariant& v);
bool is_null_value(const QVariant& v);
// A statement of the Qt driver with its values bound.
bool prepare(QSqlQuery& q, const QString& sql, const QVariantList& params);
// What a statement does, by its first word: the one rule for both the write check (a lone
// statement that is no read runs in a transaction of its own) and the SQLite connection, which
// keeps the statements that write rows prepared. A WITH counts as writing rows: it may end in one.
enum class StatementKind { Reads, WritesRows, ChangesTables };
StatementKind statement_kind(const QString& sql);
// Looks at the file through a read-only connection: true when it holds this program's tables.
bool is_program_database(const QString& path);

// The wait cursor while the windows' thread waits on a statement that may wait long (a server
// that stopped answering, another workstation's write lock): nothing repaints meanwhile. Left
// alone where a wait cursor is up already or on other threads.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_ = false;
};

}  // namespace platform::engines
