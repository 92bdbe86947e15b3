#pragma once
// What the restores of both engines share behind backup.h: the backup's contents as read, their
// judgement, the re-enciphering of the restored settings and the steps' ticks. The SQLite side
// lives in backup.cpp, the server's in backup_server.cpp; nothing else includes this.
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "core/backup.h"

namespace platform {
class Database;
struct DatabaseLocation;
}  // namespace platform

namespace core::backup_parts {

// How far a long piece of work has got: parts done of total (0 while not known).
struct Parts {
  std::atomic<qint64> done = 0, total = 0;
};
// Hears how far the work of a step has got, on the thread that runs the step.
using Tick = std::function<void(qint64 done, qint64 total)>;

// The tick of a step of the restore; none without progress.
Tick step_tick(const RestoreProgress& progress, RestoreStep step);
// Says that the step begins, and returns its tick.
Tick begin_step(const RestoreProgress& progress, RestoreStep step);

// What a backup must hold to take the live database's place: a schema version this program
// knows (its own or an earlier one, which the start then upgrades), that version's schema as the
// program makes it, and at least one user to log in with.
struct BackupContents {
  // The program's tables it holds (lower case) -> their columns, in lower case (a dump's; an SQLite
  // file's schema is compared whole instead).
  std::map<QString, QSet<QString>> columns;
  int version = -1;
  qint64 users = 0;
  struct User {
    qint64 id = 0;
    QString password;
    QString level;
    QString name;
    QString rights;  // the permission text
  };
  std::vector<User> user_rows;
  // KZXX's row, enciphered: column (lower case) -> value.
  std::map<QString, QString> settings;
  // What it holds beside or instead of the program's schema of its version, named.
  QString difference;
  // The rows and values of the program's schema that the program never writes, named.
  QString unusable;
  // Its whole schema was found to be the program's.
  bool schema_checked = false;
  // A dump's key counters: table (lower case) -> the last key given.
  std::map<QString, qint64> keys_given;
  // A dump a later pg_dump made: the version of this workstation's client tools.
  QString client_version;
};

// How reading a backup went: another program's file (or none), a cut or damaged one, a dump of a
// later pg_dump than the tools here read, or read.
enum class FileRead { Foreign, Damaged, NewerTool, Read };

bool fits_this_program(const BackupContents& backup);

// What the restore does to the copy's enciphered values: nothing, encipher them again with this
// installation's keys, or put the settings back to their initial values.
struct Reencipher {
  enum { Nothing, FromKeys, Reset } action = Nothing;
  BackupKeys from;
  // Without those keys: the users whose passwords they encipher.
  QStringList locked_out;
};

// Judges the backup after the file was read as `read`; says what was found.
RestoreStatus judge_file(FileRead read, const BackupContents& backup, const BackupKeys& keys, Reencipher& out,
                         RestoreReport& report);

// Enciphers the restored copy's settings and older passwords with this installation's keys, in
// one transaction (a savepoint inside an open one).
bool encipher_again(platform::Database& db, const Reencipher& how);

bool rename_over(const QString& from, const QString& to);
// The first of name.ext, name(2).ext, ... that no file has.
QString first_free_name(const QString& stem, const QString& extension);

// ---- A server database (backup_server.cpp) ----

// A custom-format dump of the server database into a new file.
bool dump_server_database(const platform::DatabaseLocation& where, const QString& file, const Tick& tick = {},
                          QString* reason = nullptr);
// What the dump holds: its table of contents is compared with the program's own objects of its
// version, and every part of it is read once, so that a dump cut short is known before anything
// changes. Nothing of it runs. `listing_out` gets its table of contents.
FileRead read_dump(const QString& file, BackupContents& contents, const Tick& tick = {},
                   QString* listing_out = nullptr);
// restore_database_from on a server.
RestoreStatus restore_server_database_from(const QString& backup_file, const QDateTime& time, const BackupKeys& keys,
                                           RestoreReport& report, const RestoreProgress& progress);

}  // namespace core::backup_parts
