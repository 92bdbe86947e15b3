#include "core/backup.h"

#include <sqlite3.h>
#include <sys/prctl.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtDebug>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/installation.h"
#include "core/message_titles.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"

namespace core {
namespace {

QString clean_file_name_part(const QString& text) {
  QString out;
  for (const QChar c : text) {
    const bool unsafe = c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
                        c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
                        c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|');
    out += unsafe ? QLatin1Char('_') : c;
  }
  return out;
}

// Copies every page of the source's main database into a new file at dest.
bool copy_pages(sqlite3* source, const QString& dest) {
  sqlite3* target = nullptr;
  const QByteArray dest_name = QFile::encodeName(dest);
  if (sqlite3_open_v2(dest_name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(target);
    return false;
  }
  bool ok = false;
  if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
    sqlite3_busy_timeout(target, 5000);
    int rc;
    do {
      rc = sqlite3_backup_step(backup, -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    ok = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
  }
  // The copy carries the source's WAL mode; a backup file is one file on its own.
  if (ok) ok = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (sqlite3_close(target) != SQLITE_OK) ok = false;
  return ok;
}

// Longest user-name part of a backup's name: 32 characters stay within a file name's 255 bytes
// whatever the characters.
constexpr int kNamePartLength = 32;

// What a backup must hold to take the live database's place: a schema version this program
// knows (its own or an earlier one, which the start then upgrades), every table with every
// column that version had (names compared without letter case, as the server folds them), and at
// least one user to log in with.
struct BackupContents {
  std::map<QString, QSet<QString>> columns;  // table -> its columns, all in lower case
  int version = -1;
  qint64 users = 0;
};

bool has_every_column(const BackupContents& backup) {
  for (const schema::Table& t : schema::tables()) {
    if (!schema::table_at(t, backup.version)) continue;
    const auto found = backup.columns.find(QString::fromUtf8(t.name).toLower());
    if (found == backup.columns.end()) return false;
    for (const schema::Column& c : t.columns)
      if (schema::column_at(c, backup.version) && !found->second.contains(QString::fromUtf8(c.name).toLower()))
        return false;
  }
  return true;
}

bool fits_this_program(const BackupContents& backup) {
  return backup.version >= 0 && backup.version <= schema::latest_version() && backup.users > 0 &&
         has_every_column(backup);
}

void remove_with_sidecars(const QString& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

bool rename_over(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
  return !error;
}

// A copy of the database file at `source_path`, made through a read-only connection.
bool copy_database_file(const QString& source_path, const QString& dest) {
  sqlite3* source = nullptr;
  const QByteArray name = QFile::encodeName(source_path);
  bool ok = sqlite3_open_v2(name.constData(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(source, 5000);
    ok = copy_pages(source, dest);
  }
  sqlite3_close(source);
  return ok;
}

// Puts the database file into write-ahead logging, the mode every connection of the program sets.
// A restored file in place already in that mode gives the first connection no journal to switch:
// a switch killed half-way leaves a rollback journal that a read-only open cannot roll back.
bool to_write_ahead_log(const QString& path) {
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(path);
  bool ok = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* stmt = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr) == SQLITE_OK &&
       sqlite3_step(stmt) == SQLITE_ROW &&
       qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
  sqlite3_finalize(stmt);
  // The last connection to close folds its log into the file and removes it.
  return sqlite3_close(db) == SQLITE_OK && ok;
}

// The first of name.ext, name(2).ext, ... that no file has.
QString first_free_name(const QString& stem, const QString& extension) {
  QString path = stem + extension;
  for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("(%1)").arg(n) + extension;
  return path;
}

// ---- A server database: PostgreSQL's own tools ---------------------------------------------

// pg_dump and pg_restore of the newest client installed (a dump is read by its own version or a
// later one), else the ones on the PATH; empty when the workstation has none, which is said.
QString server_tool(const QString& name) {
  for (const char* version : {"17", "16", "15"}) {
    const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(QString::fromUtf8(version), name);
    if (QFileInfo(path).isExecutable()) return path;
  }
  const QString found = QStandardPaths::findExecutable(name);
  if (found.isEmpty())
    platform::desktop().message(QStringLiteral("本工作站没有安装PostgreSQL的%1程序，不能备份或恢复服务器上的数据库。"
                                               "请安装postgresql-client-15后重试。")
                                    .arg(name),
                                platform::kIconWarning, kTipTitleAscii);
  return found;
}

// Runs a tool against the location's database. The password goes through the environment,
// never the command line; libpq's own settings (password file, PGSSLMODE) apply as always.
bool run_server_tool(const QString& tool, QStringList arguments, const platform::DatabaseLocation& where,
                     QByteArray* output = nullptr) {
  if (tool.isEmpty()) return false;
  arguments << QStringLiteral("--no-password");
  if (!where.host.isEmpty()) arguments << QStringLiteral("--host=") + where.host;
  if (where.port > 0) arguments << QStringLiteral("--port=") + QString::number(where.port);
  if (!where.user.isEmpty()) arguments << QStringLiteral("--username=") + where.user;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!where.password.isEmpty()) environment.insert(QStringLiteral("PGPASSWORD"), where.password);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // The tool ends with the program: a restore of a program killed half-way is rolled back by the
  // server instead of finishing unseen while the next start already uses the database.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  process.start(tool, arguments);
  if (!process.waitForStarted() || !process.waitForFinished(-1)) return false;
  if (output) *output = process.readAllStandardOutput();
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!ok) qWarning().noquote() << QFileInfo(tool).fileName() << "failed:" << process.readAllStandardError();
  return ok;
}

// A custom-format dump of the server database into a new file.
bool dump_server_database(const platform::DatabaseLocation& where, const QString& file) {
  const QString tool = server_tool(QStringLiteral("pg_dump"));
  return run_server_tool(tool,
                         {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file,
                          QStringLiteral("--dbname=") + where.name},
                         where);
}

// The table of contents of a dump; empty when the file is no dump pg_restore can read.
QString dump_contents(const QString& file) {
  {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != QByteArray("PGDMP")) return {};
  }
  QByteArray listing;
  if (!run_server_tool(server_tool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file}, {}, &listing))
    return {};
  return QString::fromUtf8(listing);
}

// An identifier of a dump's script: quotes removed, in lower case.
QString script_name(QString name) {
  if (name.startsWith(QStringLiteral("public."))) name.remove(0, 7);
  return name.remove(QLatin1Char('"')).toLower();
}

// The tables and columns of a dump, from the statements that create them.
void read_dump_columns(const QString& script, BackupContents& out) {
  QString table;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("CREATE TABLE "))) {
      table = script_name(line.mid(13).section(QLatin1Char(' '), 0, 0));
      out.columns[table];
    } else if (!table.isEmpty()) {
      if (line.startsWith(QLatin1Char(')')))
        table.clear();
      else if (const QString column = line.trimmed().section(QLatin1Char(' '), 0, 0);
               !column.isEmpty() && column != QStringLiteral("CONSTRAINT"))
        out.columns[table].insert(script_name(column));
    }
  }
}

// The schema version and the number of users, from the rows of their tables in the dump.
void read_dump_rows(const QString& script, BackupContents& out) {
  QString table;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("COPY "))) {
      table = script_name(line.mid(5).section(QLatin1Char(' '), 0, 0));
    } else if (line == QStringLiteral("\\.")) {
      table.clear();
    } else if (table == QStringLiteral("数据库版本")) {
      out.version = std::max(out.version, line.toInt());
    } else if (table == QStringLiteral("用户名称及权限")) {
      ++out.users;
    }
  }
}

bool is_restorable_dump(const QString& file) {
  if (dump_contents(file).isEmpty()) return false;
  const QString tool = server_tool(QStringLiteral("pg_restore"));
  QByteArray definitions, rows;
  if (!run_server_tool(tool, {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file}, {}, &definitions) ||
      !run_server_tool(tool,
                       {QStringLiteral("--data-only"), QStringLiteral("--table=数据库版本"),
                        QStringLiteral("--table=用户名称及权限"), QStringLiteral("--file=-"), file},
                       {}, &rows))
    return false;
  BackupContents contents;
  read_dump_columns(QString::fromUtf8(definitions), contents);
  read_dump_rows(QString::fromUtf8(rows), contents);
  return fits_this_program(contents);
}

// Puts the dump's tables and rows in place of the server database's, in one transaction: all
// or nothing. Extensions are left out (the database has them, and they may belong to the
// server's administrator rather than to the program's role).
bool restore_server_database(const platform::DatabaseLocation& where, const QString& file) {
  const QString contents = dump_contents(file);
  if (contents.isEmpty()) return false;
  QStringList kept;
  for (const QString& line : contents.split(QLatin1Char('\n')))
    if (!line.contains(QStringLiteral(" EXTENSION "))) kept << line;
  QTemporaryFile list;
  if (!list.open()) return false;
  list.write(kept.join(QLatin1Char('\n')).toUtf8());
  list.flush();
  return run_server_tool(server_tool(QStringLiteral("pg_restore")),
                         {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                          QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                          QStringLiteral("--use-list=") + list.fileName(), QStringLiteral("--dbname=") + where.name, file},
                         where);
}

RestoreStatus restore_server_database_from(const QString& backup_file, const QDateTime& time) {
  if (!is_restorable_dump(backup_file)) return RestoreStatus::NotADatabase;
  const platform::DatabaseLocation live = database_location();
  // The database as it was, kept in the run directory's database folder.
  OwnerOnlyFiles owner_only;
  const QString folder = QFileInfo(database_path()).absolutePath();
  if (!QDir().mkpath(folder)) return RestoreStatus::Failed;
  const QString safety = first_free_name(
      folder + QStringLiteral("/ljsjk恢复前") + time.toString(QStringLiteral("yyyyMMddHHmmss")), QStringLiteral(".bak"));
  if (!dump_server_database(live, safety)) {
    QFile::remove(safety);
    return RestoreStatus::Failed;
  }
  platform::Database::close_all_connections();
  if (!restore_server_database(live, backup_file)) {
    platform::Database::reopen_closed_connections();
    return RestoreStatus::Failed;
  }
  return RestoreStatus::Done;
}

}  // namespace

QString backup_folder() {
  const QString folder = platform::IniFile(settings_ini_path()).read(kBackupSection, kBackupFolderKey);
  return folder.isEmpty() ? default_backup_folder() : folder;
}

QString backup_file_path(const QString& folder, const QString& user_name, const QDateTime& time, int copy) {
  QString name = clean_file_name_part(user_name);
  if (name.size() > kNamePartLength) {
    name.truncate(kNamePartLength);
    if (name.back().isHighSurrogate()) name.chop(1);
  }
  const QString counter = copy > 1 ? QStringLiteral("(%1)").arg(copy) : QString();
  return QDir(folder).filePath(QStringLiteral("5.0版") + name + QStringLiteral("于") +
                               platform::chinese_date_time_text(time) + QStringLiteral("备份") + counter +
                               QStringLiteral(".bak"));
}

QString back_up_database(const platform::Database& source, const QString& folder, const QString& user_name,
                         const QDateTime& time) {
  // Parts of a backup that was killed half-way; only this program writes such names here.
  const QDir dir(folder);
  // The copy takes the source's write-ahead log mode while it is made: its log files too.
  for (const QString& part : dir.entryList({QStringLiteral(".5.0版*.bak.part*")}, QDir::Files | QDir::Hidden))
    QFile::remove(dir.filePath(part));
  QString path = backup_file_path(folder, user_name, time);
  for (int copy = 2; QFileInfo::exists(path); ++copy) path = backup_file_path(folder, user_name, time, copy);
  return back_up_database_to(source, path) ? path : QString();
}

bool is_restorable_backup(const QString& file_path) {
  if (database_location().is_server()) return is_restorable_dump(file_path);
  {
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16)) return false;
  }
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(file_path);
  bool ok = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  auto first_text = [db](const char* sql, const char* bound) {
    QByteArray out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
      if (bound) sqlite3_bind_text(stmt, 1, bound, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  };
  if (ok) {
    sqlite3_busy_timeout(db, 5000);
    ok = first_text("PRAGMA integrity_check", nullptr) == "ok";
  }
  if (ok) {
    BackupContents contents;
    contents.version = first_text("PRAGMA user_version", nullptr).toInt();
    for (const schema::Table& t : schema::tables()) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, t.name, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
          contents.columns[QString::fromUtf8(t.name).toLower()].insert(
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower());
      }
      sqlite3_finalize(stmt);
    }
    // Counted only once the table is known to be there.
    if (has_every_column(contents))
      contents.users = first_text("SELECT count(*) FROM 用户名称及权限", nullptr).toLongLong();
    ok = fits_this_program(contents);
  }
  sqlite3_close(db);
  return ok;
}

RestoreStatus restore_database_from(const QString& backup_file, const QDateTime& time) {
  remove_interrupted_restore_files();
  if (database_location().is_server()) return restore_server_database_from(backup_file, time);
  if (!is_restorable_backup(backup_file)) return RestoreStatus::NotADatabase;
  OwnerOnlyFiles owner_only;
  const QString live = database_path();
  const QFileInfo live_info(live);
  const QString staged = live_info.absolutePath() + QStringLiteral("/.") + live_info.fileName() + QStringLiteral(".restore");
  remove_with_sidecars(staged);
  if (!copy_database_file(backup_file, staged) || !to_write_ahead_log(staged)) {
    remove_with_sidecars(staged);
    return RestoreStatus::Failed;
  }
  const QString safety = first_free_name(
      live_info.absolutePath() + QStringLiteral("/ljsjk恢复前") + time.toString(QStringLiteral("yyyyMMddHHmmss")),
      QStringLiteral(".db"));

  platform::Database::close_all_connections();
  auto give_up = [&] {
    remove_with_sidecars(staged);
    platform::Database::reopen_closed_connections();
    return RestoreStatus::Failed;
  };
  bool kept = false;
  {
    platform::Database current;
    // The log is folded into the live file, which keeps its mode: switching it would pass through
    // a rollback journal, which a kill could leave hot for the next start's read-only open.
    if (current.open(live)) {
      kept = back_up_database_to(current, safety);
      if (kept) current.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
      current.close();
    }
  }
  if (!kept) {
    // A damaged database cannot be read page by page: keep its files as they are.
    QFile::remove(safety);
    kept = QFile::copy(live, safety) &&
           (!QFileInfo::exists(live + QStringLiteral("-wal")) ||
            QFile::copy(live + QStringLiteral("-wal"), safety + QStringLiteral("-wal")));
    if (!kept) {
      remove_with_sidecars(safety);
      return give_up();
    }
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(live + QLatin1String(suffix));
  if (!rename_over(staged, live)) return give_up();
  for (const char* suffix : {"-wal", "-shm"}) QFile::remove(live + QLatin1String(suffix));
  return RestoreStatus::Done;
}

bool back_up_database_to(const platform::Database& source, const QString& file_path) {
  sqlite3* handle = source.handle();
  if (!handle && !source.is_postgresql()) return false;
  const QFileInfo target(file_path);
  // A backup holds every stored value: for the user only.
  OwnerOnlyFiles owner_only;
  if (!QDir().mkpath(target.absolutePath())) return false;
  const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
  remove_with_sidecars(part);
  if (handle ? !copy_pages(handle, part) : !dump_server_database(source.location(), part)) {
    remove_with_sidecars(part);
    return false;
  }
  if (!rename_over(part, target.absoluteFilePath())) {
    QFile::remove(part);
    return false;
  }
  return true;
}

void open_backup_folder() {
  const QString folder = backup_folder();
  if (!platform::desktop().open_with_desktop(folder))
    platform::desktop().message(QStringLiteral("本机没有可以打开文件夹的程序，数据备份文件夹为“") +
                                    QDir::toNativeSeparators(folder) + QStringLiteral("”。"),
                                platform::kIconInformation, kTipTitle, nullptr);
}

}  // namespace core
