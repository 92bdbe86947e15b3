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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/installation.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "platform/cipher.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/password_hash.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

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

// How far a long piece of work has got: parts done of total (0 while not known).
struct Parts {
  std::atomic<qint64> done = 0, total = 0;
};
// Hears how far the work of a step has got, on the thread that runs the step.
using Tick = std::function<void(qint64 done, qint64 total)>;

// Runs `work` on a worker thread while this thread hears `tick` every 50 ms and once at the
// end, so that a window of this thread keeps painting; without a tick, runs it here. The work
// touches only files and SQLite handles nothing else uses meanwhile.
bool run_aside(const std::function<bool(Parts&)>& work, const Tick& tick) {
  Parts parts;
  if (!tick) return work(parts);
  std::mutex mutex;
  std::condition_variable ended_signal;
  bool ended = false, ok = false;
  std::thread worker([&] {
    const bool result = work(parts);
    const std::lock_guard lock(mutex);
    ok = result;
    ended = true;
    ended_signal.notify_one();
  });
  for (;;) {
    {
      std::unique_lock lock(mutex);
      if (ended_signal.wait_for(lock, std::chrono::milliseconds(50), [&] { return ended; })) break;
    }
    tick(parts.done, parts.total);
  }
  worker.join();
  tick(parts.done, parts.total);
  return ok;
}

// Opens a read transaction on the connection, kept until its COMMIT; false (none opened) when
// the connection is in a transaction already or cannot read.
bool hold_read(sqlite3* db) {
  if (!sqlite3_get_autocommit(db) || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Copies every page of the source's main database into a new file at dest; `parts`, when given,
// counts the pages copied.
bool copy_pages(sqlite3* source, const QString& dest, Parts* parts = nullptr) {
  sqlite3* target = nullptr;
  const QByteArray dest_name = QFile::encodeName(dest);
  if (sqlite3_open_v2(dest_name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(target);
    return false;
  }
  bool ok = false;
  if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
    sqlite3_busy_timeout(target, 5000);
    // Counted pages are copied some at a time: the source's read transaction, held between the
    // steps, keeps the copy one of a single moment, as one step makes it.
    const bool in_steps = parts && hold_read(source);
    int rc;
    do {
      rc = sqlite3_backup_step(backup, in_steps ? 1024 : -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
      if (parts) {
        parts->total = sqlite3_backup_pagecount(backup);
        parts->done = parts->total - sqlite3_backup_remaining(backup);
      }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    ok = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
    if (in_steps) sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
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
  struct User {
    qint64 id = 0;
    QString password;
    QString level;
    QString name;
  };
  std::vector<User> user_rows;
  // KZXX's row, enciphered: column (lower case) -> value.
  std::map<QString, QString> settings;
};

bool has_every_column(const BackupContents& backup, int version) {
  for (const schema::Table& t : schema::tables()) {
    if (!schema::table_at(t, version)) continue;
    const auto found = backup.columns.find(QString::fromUtf8(t.name).toLower());
    if (found == backup.columns.end()) return false;
    for (const schema::Column& c : t.columns)
      if (schema::column_at(c, version) && !found->second.contains(QString::fromUtf8(c.name).toLower())) return false;
  }
  return true;
}

bool has_every_column(const BackupContents& backup) { return has_every_column(backup, backup.version); }

bool fits_this_program(const BackupContents& backup) {
  return backup.version >= 0 && backup.version <= schema::latest_version() && backup.users > 0 &&
         has_every_column(backup);
}

// A later program's database has at least every table and column of this version.
bool of_a_later_version(const BackupContents& backup) {
  return backup.version > schema::latest_version() && has_every_column(backup, schema::latest_version());
}

// Whether someone can log in: a user of a level that logs in with a password to check, or the
// administrator, whom the next start asks for a password when he has none. Passwords enciphered
// with keys no longer at hand count for nothing.
bool someone_can_log_in(const BackupContents& backup, bool enciphered_passwords_readable) {
  for (const BackupContents::User& u : backup.user_rows) {
    if (u.level != schema::kLevelSuperUser && u.level != schema::kLevelDepartmentLeader) continue;
    if (u.id == schema::kAdministratorId && u.password.isEmpty()) return true;
    if (password_unreadable(u.password)) continue;
    if (platform::is_password_hash(u.password) || (enciphered_passwords_readable && !u.password.isEmpty())) return true;
  }
  return false;
}

// A password still enciphered with an installation's keys (the user has not logged in since
// passwords are kept as hashes).
bool enciphered_password(const QString& stored) {
  return !stored.isEmpty() && !platform::is_password_hash(stored) && !password_unreadable(stored);
}

// The users of a level that logs in whose passwords only the other installation's keys read, in
// pinyin order.
QStringList users_locked_out(const BackupContents& backup) {
  QStringList names;
  for (const BackupContents::User& u : backup.user_rows)
    if ((u.level == schema::kLevelSuperUser || u.level == schema::kLevelDepartmentLeader) &&
        enciphered_password(u.password))
      names << u.name;
  platform::sort_names_by_pinyin(names);
  return names;
}

QString setting(const BackupContents& backup, const char* column) {
  const auto found = backup.settings.find(QString::fromUtf8(column).toLower());
  return found == backup.settings.end() ? QString() : found->second;
}

// The cipher cannot tell a wrong key; the start-up switch has one of two known values (and the
// near-expiry days are a number) that wrong keys do not give.
bool settings_read_with(const BackupContents& backup, const QString& key) {
  if (const QString stored = setting(backup, "JSCK"); !stored.isEmpty()) {
    const QString plain = platform::decrypt_text(stored, key);
    return plain == schema::kStartupWarningOn || plain == schema::kStartupWarningOff;
  }
  if (const QString stored = setting(backup, "TXTS"); !stored.isEmpty()) {
    bool number = false;
    platform::decrypt_text(stored, key).trimmed().toDouble(&number);
    return number;
  }
  return true;
}

// What the restore does to the copy's enciphered values: nothing, encipher them again with this
// installation's keys, or put the settings back to their initial values.
struct Reencipher {
  enum { Nothing, FromKeys, Reset } action = Nothing;
  BackupKeys from;
  // Without those keys: the users whose passwords they encipher.
  QStringList locked_out;
};

RestoreStatus judge(const BackupContents& backup, const BackupKeys& keys, Reencipher& out) {
  if (of_a_later_version(backup)) return RestoreStatus::NewerVersion;
  if (!fits_this_program(backup)) return RestoreStatus::NotADatabase;
  if (!someone_can_log_in(backup, true)) return RestoreStatus::NoUserCanLogIn;
  const InstallSettings& here = install_settings();
  out = {};
  if (settings_read_with(backup, here.settings_key)) return RestoreStatus::Done;
  if (!keys.settings_key.isEmpty() && settings_read_with(backup, keys.settings_key)) {
    out = {Reencipher::FromKeys, keys, {}};
    return RestoreStatus::Done;
  }
  out.locked_out = users_locked_out(backup);
  if (!keys.reset_settings) return RestoreStatus::SettingsUnreadable;
  out.action = Reencipher::Reset;
  return someone_can_log_in(backup, false) ? RestoreStatus::Done : RestoreStatus::NoUserCanLogIn;
}

// Enciphers the restored copy's settings and older passwords with this installation's keys, in
// one transaction.
bool encipher_again(platform::Database& db, const Reencipher& how) {
  if (how.action == Reencipher::Nothing) return true;
  const InstallSettings& here = install_settings();
  platform::Transaction transaction(db);
  if (!transaction.active()) return false;
  if (how.action == Reencipher::Reset) {
    if (!db.exec(QStringLiteral("UPDATE KZXX SET DWMC = '', YJDM = '', JSCK = ?, TXTS = ? WHERE ID = 1"),
                 {platform::encrypt_text(schema::kStartupWarningOn, here.settings_key),
                  platform::encrypt_text(schema::kDefaultNearExpiryDays, here.settings_key)}))
      return false;
    // Passwords enciphered with keys not at hand are marked, so that the login can say why they
    // no longer let the user in.
    const platform::ResultSet users = db.query(QStringLiteral("SELECT ID, 密码 FROM 用户名称及权限"));
    if (!users.ok()) return false;
    for (int r = 0; r < users.size(); ++r)
      if (enciphered_password(users.text(r, 1)) &&
          !db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = ?"),
                   {kUnreadablePassword, users.value(r, 0)}))
        return false;
    return transaction.commit();
  }
  const platform::ResultSet settings = db.query(QStringLiteral("SELECT DWMC, YJDM, JSCK, TXTS FROM KZXX WHERE ID = 1"));
  if (!settings.ok()) return false;
  if (!settings.empty()) {
    QVariantList values;
    for (int c = 0; c < 4; ++c)
      values << platform::encrypt_text(platform::decrypt_text(settings.text(0, c), how.from.settings_key),
                                       here.settings_key);
    if (!db.exec(QStringLiteral("UPDATE KZXX SET DWMC = ?, YJDM = ?, JSCK = ?, TXTS = ? WHERE ID = 1"), values))
      return false;
  }
  if (!how.from.user_password_key.isEmpty() && how.from.user_password_key != here.user_password_key) {
    const platform::ResultSet users = db.query(QStringLiteral("SELECT ID, 密码 FROM 用户名称及权限"));
    if (!users.ok()) return false;
    for (int r = 0; r < users.size(); ++r) {
      const QString stored = users.text(r, 1);
      if (!enciphered_password(stored)) continue;
      const QString plain = platform::decrypt_text(stored, how.from.user_password_key);
      if (!db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = ?"),
                   {platform::encrypt_text(plain, here.user_password_key), users.value(r, 0)}))
        return false;
    }
  }
  return transaction.commit();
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
bool copy_database_file(const QString& source_path, const QString& dest, Parts* parts) {
  sqlite3* source = nullptr;
  const QByteArray name = QFile::encodeName(source_path);
  bool ok = sqlite3_open_v2(name.constData(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(source, 5000);
    ok = copy_pages(source, dest, parts);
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
// `tick`, when given, hears every 50 ms that it still runs.
bool run_server_tool(const QString& tool, QStringList arguments, const platform::DatabaseLocation& where,
                     QByteArray* output = nullptr, const Tick& tick = {}) {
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
  if (!process.waitForStarted()) return false;
  // In slices when someone hears how it goes on: its end may then be seen while their window
  // repaints.
  while (process.state() != QProcess::NotRunning) {
    if (process.waitForFinished(tick ? 50 : -1)) break;
    if (!tick) return false;
    tick(0, 0);
  }
  if (output) *output = process.readAllStandardOutput();
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!ok) qWarning().noquote() << QFileInfo(tool).fileName() << "failed:" << process.readAllStandardError();
  return ok;
}

// A custom-format dump of the server database into a new file.
bool dump_server_database(const platform::DatabaseLocation& where, const QString& file, const Tick& tick = {}) {
  const QString tool = server_tool(QStringLiteral("pg_dump"));
  return run_server_tool(
      tool,
      {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file, QStringLiteral("--dbname=") + where.name},
      where, nullptr, tick);
}

// The table of contents of a dump; empty when the file is no dump pg_restore can read.
QString dump_contents(const QString& file, const Tick& tick = {}) {
  {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != QByteArray("PGDMP")) return {};
  }
  QByteArray listing;
  if (!run_server_tool(server_tool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file}, {}, &listing, tick))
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

// One field of a COPY line: \N is NULL (read as empty), backslash escapes as the dump writes them.
QString copy_field(const QString& field) {
  if (field == QStringLiteral("\\N")) return {};
  QString out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const QChar c = field[++i];
    out += c == QLatin1Char('t')   ? QChar('\t')
           : c == QLatin1Char('n') ? QChar('\n')
           : c == QLatin1Char('r') ? QChar('\r')
                                   : c;
  }
  return out;
}

// The schema version, the users and the settings, from the rows of their tables in the dump.
void read_dump_rows(const QString& script, BackupContents& out) {
  QString table;
  QStringList columns;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("COPY "))) {
      table = script_name(line.mid(5).section(QLatin1Char(' '), 0, 0));
      columns.clear();
      for (const QString& c : line.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(',')))
        columns << script_name(c.trimmed());
      continue;
    }
    if (line == QStringLiteral("\\.")) {
      table.clear();
      continue;
    }
    if (table.isEmpty()) continue;
    std::map<QString, QString> row;
    const QStringList fields = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < fields.size() && i < columns.size(); ++i) row[columns[i]] = copy_field(fields[i]);
    if (table == QStringLiteral("数据库版本")) {
      out.version = std::max(out.version, line.toInt());
    } else if (table == QStringLiteral("用户名称及权限")) {
      ++out.users;
      out.user_rows.push_back({row[QStringLiteral("id")].toLongLong(), row[QStringLiteral("密码")],
                               row[QStringLiteral("权限级别")], row[QStringLiteral("用户")]});
    } else if (table == QStringLiteral("kzxx") && row[QStringLiteral("id")] == QStringLiteral("1")) {
      out.settings = row;
    }
  }
}

// What the dump holds; false when it is no dump pg_restore reads.
bool read_dump(const QString& file, BackupContents& contents, const Tick& tick = {}) {
  if (dump_contents(file, tick).isEmpty()) return false;
  const QString tool = server_tool(QStringLiteral("pg_restore"));
  QByteArray definitions, rows;
  if (!run_server_tool(tool, {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file}, {}, &definitions,
                       tick) ||
      !run_server_tool(
          tool,
          {QStringLiteral("--data-only"), QStringLiteral("--table=数据库版本"),
           QStringLiteral("--table=用户名称及权限"), QStringLiteral("--table=kzxx"), QStringLiteral("--file=-"), file},
          {}, &rows, tick))
    return false;
  read_dump_columns(QString::fromUtf8(definitions), contents);
  read_dump_rows(QString::fromUtf8(rows), contents);
  return true;
}

// Puts the dump's tables and rows in place of the server database's, in one transaction: all
// or nothing. Extensions are left out (the database has them, and they may belong to the
// server's administrator rather than to the program's role).
bool restore_server_database(const platform::DatabaseLocation& where, const QString& file, const Tick& tick) {
  const QString contents = dump_contents(file, tick);
  if (contents.isEmpty()) return false;
  QStringList kept;
  for (const QString& line : contents.split(QLatin1Char('\n')))
    if (!line.contains(QStringLiteral(" EXTENSION "))) kept << line;
  QTemporaryFile list;
  if (!list.open()) return false;
  list.write(kept.join(QLatin1Char('\n')).toUtf8());
  list.flush();
  return run_server_tool(
      server_tool(QStringLiteral("pg_restore")),
      {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
       QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--use-list=") + list.fileName(),
       QStringLiteral("--dbname=") + where.name, file},
      where, nullptr, tick);
}

// The tick of a step of the restore; none without progress.
Tick step_tick(const RestoreProgress& progress, RestoreStep step) {
  if (!progress) return {};
  return [&progress, step](qint64 done, qint64 total) { progress({step, done, total}); };
}

// Says that the step begins, and returns its tick.
Tick begin_step(const RestoreProgress& progress, RestoreStep step) {
  Tick tick = step_tick(progress, step);
  if (tick) tick(0, 0);
  return tick;
}

RestoreStatus restore_server_database_from(const QString& backup_file, const QDateTime& time, const BackupKeys& keys,
                                           int* backup_version, QStringList* locked_out,
                                           const RestoreProgress& progress) {
  BackupContents contents;
  if (!read_dump(backup_file, contents, step_tick(progress, RestoreStep::Check))) return RestoreStatus::NotADatabase;
  if (backup_version) *backup_version = contents.version;
  Reencipher how;
  const RestoreStatus judged = judge(contents, keys, how);
  if (locked_out) *locked_out = how.locked_out;
  if (judged != RestoreStatus::Done) return judged;
  const platform::DatabaseLocation live = database_location();
  // The database as it was, kept in the run directory's database folder.
  OwnerOnlyFiles owner_only;
  const QString folder = QFileInfo(database_path()).absolutePath();
  if (!QDir().mkpath(folder)) return RestoreStatus::Failed;
  const QString safety = first_free_name(
      folder + QStringLiteral("/ljsjk恢复前") + time.toString(QStringLiteral("yyyyMMddHHmmss")), QStringLiteral(".bak"));
  // Written under a passing name: a dump cut short never bears the name of a whole one.
  const QFileInfo safety_info(safety);
  const QString part =
      safety_info.absolutePath() + QStringLiteral("/.") + safety_info.fileName() + QStringLiteral(".part");
  if (!dump_server_database(live, part, begin_step(progress, RestoreStep::Keep)) || !rename_over(part, safety)) {
    QFile::remove(part);
    return RestoreStatus::Failed;
  }
  const Tick replacing = begin_step(progress, RestoreStep::Replace);
  platform::Database::close_all_connections();
  if (!restore_server_database(live, backup_file, replacing)) {
    platform::Database::reopen_closed_connections();
    return RestoreStatus::Failed;
  }
  if (how.action != Reencipher::Nothing) {
    platform::Database restored;
    if (!restored.open_raw(live) || !encipher_again(restored, how))
      qWarning().noquote() << "the restored settings were not enciphered again:" << restored.last_error();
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

namespace {

// What the SQLite backup holds; false when it is no SQLite file or fails its integrity check.
bool read_sqlite_backup(const QString& file_path, BackupContents& contents) {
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
  // Each row of the statement as texts.
  auto for_each_row = [db](const char* sql, const std::function<void(const QStringList&)>& use) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
          row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        use(row);
      }
    }
    sqlite3_finalize(stmt);
  };
  if (ok) {
    sqlite3_busy_timeout(db, 5000);
    ok = first_text("PRAGMA integrity_check", nullptr) == "ok";
  }
  if (ok) {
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
    // Read only once the tables are known to be there.
    if (has_every_column(contents, std::min(contents.version, schema::latest_version()))) {
      contents.users = first_text("SELECT count(*) FROM 用户名称及权限", nullptr).toLongLong();
      for_each_row("SELECT ID, 密码, 权限级别, 用户 FROM 用户名称及权限", [&](const QStringList& r) {
        contents.user_rows.push_back({r[0].toLongLong(), r[1], r[2], r[3]});
      });
      for_each_row("SELECT DWMC, YJDM, JSCK, TXTS FROM KZXX WHERE ID = 1", [&](const QStringList& r) {
        for (int c = 0; c < 4; ++c) contents.settings[QStringLiteral("dwmc yjdm jsck txts").section(' ', c, c)] = r[c];
      });
    }
  }
  sqlite3_close(db);
  return ok;
}

// back_up_database_to, with the pages of an SQLite copy counted in `parts` when given.
bool back_up_to(const platform::Database& source, const QString& file_path, Parts* parts) {
  sqlite3* handle = source.handle();
  if (!handle && !source.is_postgresql()) return false;
  const QFileInfo target(file_path);
  // A backup holds every stored value: for the user only.
  OwnerOnlyFiles owner_only;
  if (!QDir().mkpath(target.absolutePath())) return false;
  const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
  remove_with_sidecars(part);
  if (handle ? !copy_pages(handle, part, parts) : !dump_server_database(source.location(), part)) {
    remove_with_sidecars(part);
    return false;
  }
  if (!rename_over(part, target.absoluteFilePath())) {
    QFile::remove(part);
    return false;
  }
  return true;
}

}  // namespace

bool is_restorable_backup(const QString& file_path) {
  BackupContents contents;
  if (database_location().is_server()) return read_dump(file_path, contents) && fits_this_program(contents);
  return read_sqlite_backup(file_path, contents) && fits_this_program(contents);
}

BackupKeys read_backup_keys(const QString& install_ini) {
  const platform::IniFile ini(install_ini);
  BackupKeys keys;
  keys.settings_key = ini.read(QStringLiteral("cipher"), QStringLiteral("settings_key"));
  keys.user_password_key = ini.read(QStringLiteral("cipher"), QStringLiteral("user_password_key"));
  return keys;
}

RestoreStatus restore_database_from(const QString& backup_file, const QDateTime& time, const BackupKeys& keys,
                                    int* backup_version, QStringList* locked_out, const RestoreProgress& progress) {
  const Tick checking = begin_step(progress, RestoreStep::Check);
  remove_interrupted_restore_files();
  if (database_location().is_server())
    return restore_server_database_from(backup_file, time, keys, backup_version, locked_out, progress);
  BackupContents contents;
  // The integrity check reads every page of the backup.
  if (!run_aside([&](Parts&) { return read_sqlite_backup(backup_file, contents); }, checking))
    return RestoreStatus::NotADatabase;
  if (backup_version) *backup_version = contents.version;
  Reencipher how;
  const RestoreStatus judged = judge(contents, keys, how);
  if (locked_out) *locked_out = how.locked_out;
  if (judged != RestoreStatus::Done) return judged;
  OwnerOnlyFiles owner_only;
  const QString live = database_path();
  const QFileInfo live_info(live);
  const QString staged = live_info.absolutePath() + QStringLiteral("/.") + live_info.fileName() + QStringLiteral(".restore");
  remove_with_sidecars(staged);
  const auto enciphered_again = [&] {
    platform::Database copy;
    const bool ok = copy.open_raw(staged) && encipher_again(copy, how);
    copy.close();
    return ok;
  };
  if (!run_aside([&](Parts& parts) { return copy_database_file(backup_file, staged, &parts); },
                 begin_step(progress, RestoreStep::Copy)) ||
      !enciphered_again() || !to_write_ahead_log(staged)) {
    remove_with_sidecars(staged);
    return RestoreStatus::Failed;
  }
  const QString safety = first_free_name(
      live_info.absolutePath() + QStringLiteral("/ljsjk恢复前") + time.toString(QStringLiteral("yyyyMMddHHmmss")),
      QStringLiteral(".db"));

  const Tick keeping = begin_step(progress, RestoreStep::Keep);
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
      kept = run_aside([&](Parts& parts) { return back_up_to(current, safety, &parts); }, keeping);
      if (kept) current.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
      current.close();
    }
  }
  if (!kept) {
    // A damaged database cannot be read page by page: keep its files as they are.
    QFile::remove(safety);
    kept = run_aside(
        [&](Parts&) {
          return QFile::copy(live, safety) &&
                 (!QFileInfo::exists(live + QStringLiteral("-wal")) ||
                  QFile::copy(live + QStringLiteral("-wal"), safety + QStringLiteral("-wal")));
        },
        keeping);
    if (!kept) {
      remove_with_sidecars(safety);
      return give_up();
    }
  }
  begin_step(progress, RestoreStep::Replace);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(live + QLatin1String(suffix));
  if (!rename_over(staged, live)) return give_up();
  for (const char* suffix : {"-wal", "-shm"}) QFile::remove(live + QLatin1String(suffix));
  return RestoreStatus::Done;
}

bool back_up_database_to(const platform::Database& source, const QString& file_path) {
  return back_up_to(source, file_path, nullptr);
}

void open_backup_folder() {
  const QString folder = backup_folder();
  if (!platform::desktop().open_with_desktop(folder))
    platform::desktop().message(QStringLiteral("本机没有可以打开文件夹的程序，数据备份文件夹为“") +
                                    QDir::toNativeSeparators(folder) + QStringLiteral("”。"),
                                platform::kIconInformation, kTipTitle, nullptr);
}

}  // namespace core
