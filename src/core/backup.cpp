#include "core/backup.h"

#include <sqlite3.h>
#include <sys/prctl.h>

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "core/backup_check.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "platform/background_work.h"
#include "platform/cipher.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/password_hash.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/own_schema.h"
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

// Runs `work` off this thread (platform::run_in_background) while this thread hears `tick` every
// 50 ms and once at the end, so that a window of this thread keeps painting; without a tick, runs
// it here. The work touches only files and SQLite handles nothing else uses meanwhile.
bool run_step(const std::function<bool(Parts&)>& work, const Tick& tick) {
  Parts parts;
  if (!tick) return work(parts);
  bool ok = false;
  platform::run_in_background(
      nullptr, [&] { ok = work(parts); }, [&] { tick(parts.done, parts.total); });
  return ok;
}

bool back_up_to(const platform::Database& source, const QString& file_path, Parts* parts, const Tick& tick = {});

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
  };
  std::vector<User> user_rows;
  // KZXX's row, enciphered: column (lower case) -> value.
  std::map<QString, QString> settings;
  // What it holds beside or instead of the program's schema of its version, named.
  QString difference;
  // Its whole schema was found to be the program's.
  bool schema_checked = false;
};

// How reading a backup went: another program's file (or none), a cut or damaged one, or read.
enum class FileRead { Foreign, Damaged, Read };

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

bool fits_this_program(const BackupContents& backup) {
  return backup.version >= 0 && backup.version <= schema::latest_version() && backup.users > 0 &&
         backup.difference.isEmpty() && (backup.schema_checked || has_every_column(backup, backup.version));
}

// A later program's database has at least every table of this version.
bool of_a_later_version(const BackupContents& backup) {
  if (backup.version <= schema::latest_version()) return false;
  for (const schema::Table& t : schema::tables())
    if (schema::table_at(t, schema::latest_version()) && !backup.columns.contains(QString::fromUtf8(t.name).toLower()))
      return false;
  return true;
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

// judge, after the file was read as `read`; says what was found.
RestoreStatus judge_file(FileRead read, const BackupContents& backup, const BackupKeys& keys, Reencipher& out,
                         RestoreReport& report) {
  if (read != FileRead::Read) return read == FileRead::Damaged ? RestoreStatus::Damaged : RestoreStatus::NotADatabase;
  report.backup_version = backup.version;
  const RestoreStatus judged = judge(backup, keys, out);
  report.locked_out = out.locked_out;
  if (judged == RestoreStatus::NotADatabase) report.reason = backup.difference;
  return judged;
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
                     QByteArray* output = nullptr, const Tick& tick = {}, QString* reason = nullptr) {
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
  if (!ok) {
    const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    qWarning().noquote() << QFileInfo(tool).fileName() << "failed:" << said;
    if (reason) *reason = said;
  }
  return ok;
}

// A custom-format dump of the server database into a new file.
bool dump_server_database(const platform::DatabaseLocation& where, const QString& file, const Tick& tick = {},
                          QString* reason = nullptr) {
  const QString tool = server_tool(QStringLiteral("pg_dump"));
  return run_server_tool(
      tool,
      {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file, QStringLiteral("--dbname=") + where.name},
      where, nullptr, tick, reason);
}

// Whether the file begins as a dump of pg_dump's custom format.
bool is_dump(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArray("PGDMP");
}

// The table of contents of a dump; empty when pg_restore cannot read it.
QString dump_contents(const QString& file, const Tick& tick = {}) {
  QByteArray listing;
  if (!is_dump(file) ||
      !run_server_tool(server_tool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file}, {}, &listing, tick))
    return {};
  return QString::fromUtf8(listing);
}

// The program's table of that name on a server, which keeps unquoted names in lower case.
const schema::Table* own_table(const QString& name) {
  for (const schema::Table& t : schema::tables())
    if (name.compare(QString::fromUtf8(t.name), Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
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
           : c == QLatin1Char('b') ? QChar('\b')
           : c == QLatin1Char('f') ? QChar('\f')
           : c == QLatin1Char('v') ? QChar('\v')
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

// What the dump holds: its table of contents is compared with the program's own objects of its
// version, and every part of it is read once, so that a dump cut short is known before anything
// changes. Nothing of it runs.
FileRead read_dump(const QString& file, BackupContents& contents, const Tick& tick = {},
                   QString* listing_out = nullptr) {
  if (!is_dump(file)) return FileRead::Foreign;
  const QString listing = dump_contents(file, tick);
  if (listing.isEmpty()) return FileRead::Damaged;
  for (const DumpEntry& e : dump_entries(listing))
    if (e.kind == QStringLiteral("TABLE") && own_table(e.name)) contents.columns[e.name.toLower()];
  if (contents.columns.empty()) return FileRead::Foreign;
  const QString tool = server_tool(QStringLiteral("pg_restore"));
  QByteArray definitions, rows;
  if (!run_server_tool(tool, {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file}, {}, &definitions,
                       tick) ||
      !run_server_tool(
          tool,
          {QStringLiteral("--data-only"), QStringLiteral("--table=数据库版本"),
           QStringLiteral("--table=用户名称及权限"), QStringLiteral("--table=kzxx"), QStringLiteral("--file=-"), file},
          {}, &rows, tick) ||
      !run_server_tool(tool, {QStringLiteral("--file=/dev/null"), file}, {}, nullptr, tick))
    return FileRead::Damaged;
  read_dump_columns(QString::fromUtf8(definitions), contents);
  read_dump_rows(QString::fromUtf8(rows), contents);
  if (contents.version >= 0 && contents.version <= schema::latest_version())
    contents.difference = dump_listing_difference(listing, contents.version);
  if (listing_out) *listing_out = listing;
  return FileRead::Read;
}

// The dump's rows as pg_restore gives them, a line at a time, for the restore's one transaction.
class DumpRows {
 public:
  DumpRows(const QString& file, const QString& listing, const Tick& tick) : tick_(tick) {
    // Only the rows of the program's tables and the keys last given; the version is the restore's.
    QStringList wanted;
    for (const DumpEntry& e : dump_entries(listing))
      if ((e.kind == QStringLiteral("TABLE DATA") && own_table(e.name)) || e.kind == QStringLiteral("SEQUENCE SET"))
        wanted << e.line;
    if (!list_.open()) return;
    list_.write(wanted.join(QLatin1Char('\n')).toUtf8() + '\n');
    list_.flush();
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(server_tool(QStringLiteral("pg_restore")),
                   {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list_.fileName(),
                    QStringLiteral("--file=-"), file});
    started_ = process_.waitForStarted();
    since_tick_.start();
  }
  // The next line with its newline; empty at the end.
  QByteArray line() {
    while (started_ && !process_.canReadLine()) {
      if (process_.state() == QProcess::NotRunning) {
        // What is left of a last line without its newline.
        return process_.readAll();
      }
      process_.waitForReadyRead(50);
      if (tick_ && since_tick_.elapsed() >= 50) {
        tick_(0, 0);
        since_tick_.start();
      }
    }
    return started_ ? process_.readLine() : QByteArray();
  }
  // Whether pg_restore gave every row; else its reason.
  bool ended_well(QString* reason) {
    if (!started_) {
      *reason = process_.errorString();
      return false;
    }
    process_.waitForFinished(-1);
    const bool ok = process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    if (!ok) *reason = QString::fromUtf8(process_.readAllStandardError()).trimmed();
    return ok;
  }

 private:
  Tick tick_;
  QTemporaryFile list_;
  QProcess process_;
  bool started_ = false;
  QElapsedTimer since_tick_;
};

// The program's spelling of a table of the version and its columns, from a dump's COPY line
// ("COPY public.名 (列, ...) FROM stdin;"); no table when they are not all the program's.
struct OwnCopy {
  QString table;
  QStringList columns;
  bool later = false;  // the table or a column is of the program's later version
};
OwnCopy own_copy(const QString& line, int version) {
  static const QRegularExpression copy(QStringLiteral("^COPY (\\S+) \\((.*)\\) FROM stdin;$"));
  const QRegularExpressionMatch m = copy.match(line.trimmed());
  if (!m.hasMatch()) return {};
  // The program's own of the version, or of its own later version (a database may already hold
  // what a later step makes).
  const int latest = schema::latest_version();
  const schema::Table* table = own_table(script_name(m.captured(1)));
  if (!table || !(schema::table_at(*table, version) || schema::table_at(*table, latest))) return {};
  OwnCopy out;
  for (const QString& c : m.captured(2).split(QLatin1Char(','))) {
    const QString name = script_name(c.trimmed());
    const auto column = std::find_if(table->columns.begin(), table->columns.end(), [&](const schema::Column& own) {
      return name.compare(QString::fromUtf8(own.name), Qt::CaseInsensitive) == 0;
    });
    if (column == table->columns.end() || !(schema::column_at(*column, version) || schema::column_at(*column, latest)))
      return {};
    out.columns << QString::fromUtf8(column->name);
    if (!schema::column_at(*column, version)) out.later = true;
  }
  out.table = QString::fromUtf8(table->name);
  if (!schema::table_at(*table, version)) out.later = true;
  return out;
}

// Makes the program's tables of the version anew and copies the dump's rows into them (their
// settings and older passwords enciphered again as `how` says), in one transaction on a connection
// of its own: all or nothing. Only the rows come from the dump; the
// tables, indexes, functions and triggers are the program's own, and what depended on the tables
// as they were (a view, a trigger of someone else's) goes with them.
bool restore_server_rows(const platform::DatabaseLocation& where, const QString& file, const QString& listing,
                         int version, const Reencipher& how, const Tick& tick, QString* reason) {
  platform::Database db;
  if (!db.open_raw(where)) {
    *reason = db.last_error();
    return false;
  }
  DumpRows rows(file, listing, tick);
  platform::Transaction transaction(db);
  // Other workstations wait while the lock is held (core/restore_wait): the tables are made anew.
  bool ok = transaction.active() && db.take_restore_lock();
  ok = ok && schema::remake_empty_server_tables(db, version);
  static const QRegularExpression key_given(QStringLiteral("setval\\('([^']+)', (\\d+), (true|false)\\)"));
  std::map<QString, qint64> used;
  for (QByteArray line = rows.line(); ok && !line.isEmpty(); line = rows.line()) {
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(QStringLiteral("COPY "))) {
      const OwnCopy copy = own_copy(text, version);
      if (copy.table.isEmpty()) {
        *reason = QStringLiteral("备份文件中的数据不是本软件的表或列：") + text.trimmed();
        return false;
      }
      if (copy.later) ok = schema::add_later_server_columns(db, copy.table, copy.columns);
      // Rows go in some at a time, up to the line that ends them.
      std::vector<std::vector<std::optional<QString>>> part;
      qint64 part_size = 0;
      for (QByteArray row = rows.line(); ok; row = rows.line()) {
        const bool end = row.isEmpty() || row == "\\.\n";
        if (!end) {
          std::vector<std::optional<QString>> values;
          for (const QString& field :
               QString::fromUtf8(row.chopped(row.endsWith('\n') ? 1 : 0)).split(QLatin1Char('\t')))
            values.push_back(field == QStringLiteral("\\N") ? std::nullopt : std::optional(copy_field(field)));
          part.push_back(std::move(values));
          part_size += row.size();
        }
        if ((end && !part.empty()) || part.size() >= 2000 || part_size >= (1 << 20)) {
          ok = schema::insert_server_rows(db, copy.table, copy.columns, part);
          part.clear();
          part_size = 0;
        }
        if (end) break;
      }
    } else if (const QRegularExpressionMatch m = key_given.match(text); m.hasMatch()) {
      // The sequence of a key is named after its table and column: 表_列_seq.
      const QString sequence = script_name(m.captured(1));
      for (const schema::Table& t : schema::tables())
        if (!t.columns.empty() &&
            sequence == script_name(QString::fromUtf8(t.name) + QLatin1Char('_') +
                                    QString::fromUtf8(t.columns.front().name) + QStringLiteral("_seq")))
          // Not yet called: the value is the first still to give.
          used[QString::fromUtf8(t.name).toLower()] =
              m.captured(2).toLongLong() - (m.captured(3) == QStringLiteral("false") ? 1 : 0);
    }
  }
  if (!ok) {
    *reason = db.last_error();
    return false;
  }
  if (!rows.ended_well(reason)) return false;
  // The totals' triggers are made when the backup had them; without them its totals may be wrong,
  // and the next start makes them and counts the totals again, as after an SQLite backup.
  bool had_triggers = schema::has_totals_triggers(version);
  const std::vector<DumpEntry> entries = dump_entries(listing);
  for (const QString& name : schema::totals_trigger_names(platform::Engine::PostgreSQL, version))
    had_triggers = had_triggers && std::any_of(entries.begin(), entries.end(), [&](const DumpEntry& e) {
                     return e.kind == QStringLiteral("TRIGGER") && e.name.section(QLatin1Char(' '), -1) == name;
                   });
  ok = schema::restart_server_keys(db, version, used) &&
       (!had_triggers || schema::create_totals_triggers(db, version)) && encipher_again(db, how) &&
       transaction.commit();
  if (!ok) *reason = db.last_error();
  return ok;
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
                                           RestoreReport& report, const RestoreProgress& progress) {
  BackupContents contents;
  QString listing;
  const FileRead read = read_dump(backup_file, contents, step_tick(progress, RestoreStep::Check), &listing);
  Reencipher how;
  const RestoreStatus judged = judge_file(read, contents, keys, how, report);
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
  if (!dump_server_database(live, part, begin_step(progress, RestoreStep::Keep), &report.reason) ||
      !rename_over(part, safety)) {
    QFile::remove(part);
    return RestoreStatus::Failed;
  }
  const Tick replacing = begin_step(progress, RestoreStep::Replace);
  platform::Database::close_all_connections();
  if (!restore_server_rows(live, backup_file, listing, contents.version, how, replacing, &report.reason)) {
    qWarning().noquote() << "the restore failed:" << report.reason;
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
                         const QDateTime& time, const BackupProgress& progress) {
  // Parts of a backup that was killed half-way; only this program writes such names here.
  const QDir dir(folder);
  // The copy takes the source's write-ahead log mode while it is made: its log files too.
  for (const QString& part : dir.entryList({QStringLiteral(".5.0版*.bak.part*")}, QDir::Files | QDir::Hidden))
    QFile::remove(dir.filePath(part));
  QString path = backup_file_path(folder, user_name, time);
  for (int copy = 2; QFileInfo::exists(path); ++copy) path = backup_file_path(folder, user_name, time, copy);
  if (!progress) return back_up_database_to(source, path) ? path : QString();
  progress(0, 0);
  return back_up_to(source, path, nullptr, progress) ? path : QString();
}

namespace {

// What the SQLite backup holds. Its schema is read as the rows of sqlite_schema and compared with
// the program's own of its version before anything else of it is read: no view or trigger of the
// file runs, and the integrity check then evaluates only the program's own constraints.
FileRead read_sqlite_backup(const QString& file_path, BackupContents& contents) {
  {
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16)) return FileRead::Foreign;
  }
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(file_path);
  if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return FileRead::Damaged;
  }
  sqlite3_busy_timeout(db, 5000);
  // Each row of the statement as texts; false when it cannot be read to its end.
  auto for_each_row = [db](const char* sql, const std::function<void(const QStringList&)>& use) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
          row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        use(row);
      }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
  };
  const auto done = [db](FileRead read) {
    sqlite3_close(db);
    return read;
  };
  std::vector<schema::StoredObject> objects;
  if (!for_each_row("PRAGMA user_version", [&](const QStringList& r) { contents.version = r.value(0).toInt(); }) ||
      !for_each_row("SELECT type, name, tbl_name, sql FROM sqlite_schema", [&](const QStringList& r) {
        objects.push_back({r[0], r[1], r[2], r[3], {}});
      }))
    return done(FileRead::Damaged);
  // The tables as SQLite reads their statements, compared beside their texts.
  for (schema::StoredObject& o : objects)
    if (o.type == QStringLiteral("table")) o.columns = schema::sqlite_columns(db, o.name);
  const QStringList own_tables = schema::table_names();
  for (const schema::StoredObject& o : objects)
    if (o.type == QStringLiteral("table") && own_tables.contains(o.name, Qt::CaseInsensitive))
      contents.columns[o.name.toLower()];
  if (contents.columns.empty()) return done(FileRead::Foreign);
  // A later program's schema is not known here: its tables are enough to say what it is.
  if (contents.version > schema::latest_version()) return done(FileRead::Read);
  contents.difference = sqlite_schema_difference(objects, std::max(contents.version, 0));
  if (!contents.difference.isEmpty()) return done(FileRead::Read);
  QByteArray verdict;
  if (!for_each_row("PRAGMA integrity_check(1)", [&](const QStringList& r) { verdict = r.value(0).toUtf8(); }) ||
      verdict != "ok")
    return done(FileRead::Damaged);
  // A key counter at its end would stop the table's rows after the restore.
  const std::optional<QString> counters = sqlite_key_counter_difference(db, objects);
  if (!counters) return done(FileRead::Damaged);
  contents.difference = *counters;
  if (!contents.difference.isEmpty()) return done(FileRead::Read);
  contents.schema_checked = true;
  const bool rows_read =
      for_each_row("SELECT ID, 密码, 权限级别, 用户 FROM 用户名称及权限",
                   [&](const QStringList& r) {
                     contents.user_rows.push_back({r[0].toLongLong(), r[1], r[2], r[3]});
                   }) &&
      for_each_row("SELECT DWMC, YJDM, JSCK, TXTS FROM KZXX WHERE ID = 1", [&](const QStringList& r) {
        for (int c = 0; c < 4; ++c) contents.settings[QStringLiteral("dwmc yjdm jsck txts").section(' ', c, c)] = r[c];
      });
  contents.users = qint64(contents.user_rows.size());
  return done(rows_read ? FileRead::Read : FileRead::Damaged);
}

// back_up_database_to, with the pages of an SQLite copy counted in `parts` when given. With a
// tick, an SQLite copy is made on a worker thread from a connection of its own (the source's
// stays free for its window) and the tick is heard here meanwhile, as it is while pg_dump runs.
bool back_up_to(const platform::Database& source, const QString& file_path, Parts* parts, const Tick& tick) {
  sqlite3* handle = source.handle();
  if (!handle && !source.is_postgresql()) return false;
  const QFileInfo target(file_path);
  // A backup holds every stored value: for the user only.
  OwnerOnlyFiles owner_only;
  if (!QDir().mkpath(target.absolutePath())) return false;
  const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
  remove_with_sidecars(part);
  bool copied = false;
  if (!handle) {
    copied = dump_server_database(source.location(), part, tick);
  } else if (!tick) {
    copied = copy_pages(handle, part, parts);
  } else {
    platform::Database own;
    copied = own.open_raw(source.location()) &&
             run_step([&](Parts& counted) { return copy_pages(own.handle(), part, &counted); }, tick);
    own.close();
  }
  if (!copied) {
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
  const FileRead read =
      database_location().is_server() ? read_dump(file_path, contents) : read_sqlite_backup(file_path, contents);
  return read == FileRead::Read && fits_this_program(contents);
}

BackupKeys read_backup_keys(const QString& install_ini) {
  const platform::IniFile ini(install_ini);
  BackupKeys keys;
  keys.settings_key = ini.read(QStringLiteral("cipher"), QStringLiteral("settings_key"));
  keys.user_password_key = ini.read(QStringLiteral("cipher"), QStringLiteral("user_password_key"));
  return keys;
}

RestoreStatus restore_database_from(const QString& backup_file, const QDateTime& time, const BackupKeys& keys,
                                    RestoreReport* report, const RestoreProgress& progress) {
  RestoreReport unheard;
  RestoreReport& said = report ? *report : unheard;
  said = {};
  const Tick checking = begin_step(progress, RestoreStep::Check);
  remove_interrupted_restore_files();
  if (database_location().is_server()) return restore_server_database_from(backup_file, time, keys, said, progress);
  BackupContents contents;
  FileRead read = FileRead::Foreign;
  // The integrity check reads every page of the backup.
  run_step(
      [&](Parts&) {
        read = read_sqlite_backup(backup_file, contents);
        return true;
      },
      checking);
  Reencipher how;
  const RestoreStatus judged = judge_file(read, contents, keys, how, said);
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
  if (!run_step([&](Parts& parts) { return copy_database_file(backup_file, staged, &parts); },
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
      kept = run_step([&](Parts& parts) { return back_up_to(current, safety, &parts); }, keeping);
      if (kept) current.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
      current.close();
    }
  }
  if (!kept) {
    // A damaged database cannot be read page by page: keep its files as they are.
    QFile::remove(safety);
    kept = run_step(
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
