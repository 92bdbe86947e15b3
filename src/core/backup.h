#pragma once
// Backup copies of the live database, made with SQLite's online backup so that the copy is
// consistent even while other connections write; a server database is dumped by PostgreSQL's
// pg_dump (custom format) into the same file name and restored by pg_restore. A workstation
// without those tools says so.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Database;
}

namespace core {

// Where ljpz.ini keeps the backup folder and the time of the last backup.
inline const QString kBackupSection = QStringLiteral("数据备份目录");
inline const QString kBackupFolderKey = QStringLiteral("路径");
inline const QString kBackupTimeKey = QStringLiteral("最后备份时间");

// [数据备份目录] 路径 of ljpz.ini, or the default folder when it is empty.
QString backup_folder();
// folder/5.0版<user>于<date-time text>备份.bak; the user name is cleaned to characters that
// cannot leave the folder and shortened so that the name stays within a file name's length.
// copy > 1 puts "(copy)" before ".bak".
QString backup_file_path(const QString& folder, const QString& user_name, const QDateTime& time, int copy = 1);

// Copies the database behind the connection into the file: written beside it under a
// temporary name and then put in place, so a file of that name is replaced only by a complete
// copy. The copy is a single self-contained database file. False on any failure (nothing left).
bool back_up_database_to(const platform::Database& source, const QString& file_path);

// How far a backup has got: parts done of total (an SQLite copy's pages; total 0 while they are
// not known, as while pg_dump runs). Heard on the backing-up thread as the copy begins and every
// 50 ms or so while it goes on (on a worker thread, from a connection of its own, or in pg_dump),
// so that a window can repaint.
using BackupProgress = std::function<void(qint64 done, qint64 total)>;

// The backup of the user at that time in the folder: the first name of backup_file_path that no
// file has yet, so an earlier backup of the same second is kept. Parts left in the folder by an
// interrupted backup are removed first. Returns the file written, or empty on failure.
QString back_up_database(const platform::Database& source, const QString& folder, const QString& user_name,
                         const QDateTime& time, const BackupProgress& progress = {});

// Whether the file is a database of this program: an SQLite file (with a server database, a dump
// pg_restore reads) with a schema version no later than this program's, holding that version's
// schema as this program makes it and nothing else, whole (its integrity check passes), at least
// one user, and no key counter or (in an SQLite file) value that the program never writes. A
// backup of an earlier version is brought up to date by the next open, as at a start.
bool is_restorable_backup(const QString& file_path);

// The [cipher] keys of the installation that made a backup, when it was not this one: the
// backup's settings and older passwords are enciphered with them.
struct BackupKeys {
  QString settings_key;
  QString user_password_key;
  // No keys at hand: the settings they hold are put back to their initial values instead.
  bool reset_settings = false;
};

// The keys of an install.ini; empty when the file holds none.
BackupKeys read_backup_keys(const QString& install_ini);

enum class RestoreStatus {
  Done,                // the live database is now the backup's copy; every connection is closed
  NotADatabase,        // the file is no database of this program, or one it could not go on with; nothing changed
  Damaged,             // the file is cut short or damaged; nothing changed
  NewerVersion,        // a database of a later version of the program; nothing changed
  NewerTool,           // a dump of a later pg_dump than this workstation's tools read; nothing changed
  NoUserCanLogIn,      // no user of the backup could log in after it; nothing changed
  // The program's backup holds rows or values it never writes (a value of a column's kind it
  // cannot read, beyond its bounds, a key counter at its end) or lacks a row it cannot go on
  // without, named in the report; nothing changed.
  UnusableRows,
  SettingsUnreadable,  // its settings are enciphered with other keys than those at hand; nothing changed
  Failed,              // nothing changed; the connections are open again
};

// The steps of a restore, in their order. A server database has no copy of its own to make.
enum class RestoreStep {
  Check,    // the backup is read and checked
  Copy,     // the backup is copied beside the live file
  Keep,     // the database as it was is kept
  Replace,  // the backup's data take the live data's place
};
// The steps of a restore on the engine, in their order: a server database has no copy of its own
// to make.
inline QList<RestoreStep> restore_steps(bool server) {
  if (server) return {RestoreStep::Check, RestoreStep::Keep, RestoreStep::Replace};
  return {RestoreStep::Check, RestoreStep::Copy, RestoreStep::Keep, RestoreStep::Replace};
}
// What the restore's window calls the step.
inline QString restore_step_name(RestoreStep step) {
  switch (step) {
    case RestoreStep::Check: return QStringLiteral("检查备份数据");
    case RestoreStep::Copy: return QStringLiteral("复制备份数据");
    case RestoreStep::Keep: return QStringLiteral("保存恢复前的数据");
    case RestoreStep::Replace: return QStringLiteral("恢复数据");
  }
  return {};
}
struct RestoreStage {
  RestoreStep step = RestoreStep::Check;
  qint64 done = 0, total = 0;  // parts of the step done; total 0 while they are not known
};
// Called on the restoring thread as each step begins and every 50 ms or so while it goes on (long
// work runs on a worker thread or in a program meanwhile), so that a window can repaint.
using RestoreProgress = std::function<void(const RestoreStage&)>;

// What a restore found beside its status.
struct RestoreReport {
  int backup_version = -1;  // the backup's schema version, once read
  // The users of a level that logs in whose passwords only the other keys read (in pinyin order),
  // once they are known not to read.
  QStringList locked_out;
  // NotADatabase: what the backup holds beside or instead of the program's schema (empty for a
  // file of another program); UnusableRows: those rows and values, named; NewerTool: the version
  // of this workstation's postgresql-client;
  // Failed: the server's or its tool's reason, when it gave one.
  QString reason;
};

// Replaces the live database by a copy of the backup. The copy is staged beside the live file,
// the live database is kept beside it as "ljsjk恢复前<yyyyMMddHHmmss>.db", every connection of
// the process is closed, the live file's write-ahead log is folded in and removed (a log left
// beside the restored file would be replayed over it), and the staged copy is renamed into place.
// An interruption at any moment leaves either the old or the restored database.
// A server database is first dumped as "ljsjk恢复前<yyyyMMddHHmmss>.bak" into the database folder
// of the run directory (written under a temporary name and then put in place); then the process's
// connections close and, in one transaction, the program's tables are made anew as the program
// makes them at the backup's version (what else depended on them goes with them), the backup's
// rows are copied in (COPY, the tables without their indexes yet) and the indexes and the totals'
// triggers are made after them: nothing of the dump but its rows is ever run. A dump is refused
// when a table's rows or a column of its tables is not the program's, a table's rows are missing,
// or a key counter has gone past schema::kLastKeyToGoOnFrom; a key of its rows past it, or a number
// that is not finite among them, is refused in the restore's transaction, which then changes nothing.
// What an earlier restore left when it was interrupted is removed first.
// Nobody may be left unable to log in: some user must have a level that logs in and a password
// (or be the administrator, who is asked for one at the next start), and a 超级用户 among them must
// hold the rights to manage users and to restore; the settings row must be there, and on both
// engines no numeric column may hold a number that is not finite. The backup's enciphered
// settings must read with this installation's keys or with `keys`; the restored copy's settings
// and older passwords are then enciphered again with this installation's. Keys with
// reset_settings put unreadable settings back to their initial values instead, and passwords
// enciphered with the other keys then give no way in: they are marked as unreadable
// (core::kUnreadablePassword) until the administrator sets new ones. report, when given, hears
// what was found; progress, when given, each step.
RestoreStatus restore_database_from(const QString& backup_file, const QDateTime& time, const BackupKeys& keys = {},
                                    RestoreReport* report = nullptr, const RestoreProgress& progress = {});

// Hands the backup folder to the desktop to open; says where it is when the desktop cannot.
void open_backup_folder();

}  // namespace core
