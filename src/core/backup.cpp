#include "core/backup.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <system_error>

#include "core/backup_check.h"
#include "core/backup_parts.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/permissions.h"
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
namespace backup_parts {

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

// The keys the backup's older passwords are read with: none when they are not at hand (the
// settings put back to their initial values), and any well-formed one counts while the settings'
// keys are not yet known.
struct PasswordKeys {
  enum { Any, Key, None } read = Any;
  QString key;
};

// Whether the stored text is what the cipher makes of a password under the key: a whole
// enciphered text that reads back as printable characters. Wrong keys or a garbled text give
// bytes no password has.
bool deciphers_into_password(const QString& stored, const QString& key) {
  // Enciphered again it gives the stored text back: no byte was lost to a wrong character or a
  // zero byte that ends a text.
  const QString plain = platform::decrypt_text(stored, key);
  if (plain.isEmpty() || plain.contains(QChar::ReplacementCharacter) || platform::encrypt_text(plain, key) != stored)
    return false;
  return std::none_of(plain.begin(), plain.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Whether the user can log in: of a level that logs in with a password to check, or the
// administrator, whom the next start asks for a password when he has none. Passwords enciphered
// with keys no longer at hand count for nothing, and so does a text that is neither a hash of the
// program's form nor deciphers into a password.
bool can_log_in(const BackupContents::User& u, const PasswordKeys& keys) {
  if (u.level != schema::kLevelSuperUser && u.level != schema::kLevelDepartmentLeader) return false;
  if (u.id == schema::kAdministratorId && u.password.isEmpty()) return true;
  if (password_unreadable(u.password) || u.password.isEmpty()) return false;
  if (platform::is_password_hash(u.password)) return true;
  switch (keys.read) {
    case PasswordKeys::Any: return true;
    case PasswordKeys::Key: return deciphers_into_password(u.password, keys.key);
    case PasswordKeys::None: return false;
  }
  return false;
}

bool someone_can_log_in(const BackupContents& backup, const PasswordKeys& keys) {
  return std::any_of(backup.user_rows.begin(), backup.user_rows.end(),
                     [&](const BackupContents::User& u) { return can_log_in(u, keys); });
}

// What the restored database would lack for the program to go on as a whole: a 超级用户 who logs in
// holding the rights to manage users and to restore (nothing inside the program gives them back),
// and the settings row the start and 软件选项 read and write. Empty when it lacks nothing.
QString what_the_program_would_lack(const BackupContents& backup, const PasswordKeys& keys) {
  QStringList lacking;
  if (std::none_of(backup.user_rows.begin(), backup.user_rows.end(), [&](const BackupContents::User& u) {
        return u.level == schema::kLevelSuperUser && can_log_in(u, keys) &&
               right_in(u.rights, rights::kUserManagement) && right_in(u.rights, rights::kRestore);
      }))
    lacking << QStringLiteral(
        "备份文件中的表[用户名称及权限]中没有能登陆且有用户管理和恢复数据权限的超级用户，"
        "恢复后将无人能管理用户和恢复数据");
  if (backup.settings.empty())
    lacking << QStringLiteral("备份文件中的表[KZXX]缺少本软件的设置行，恢复后将不能保存软件设置");
  return lacking.join(QStringLiteral("；"));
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

// Who can log in after the restore, with the passwords read as `passwords` says.
RestoreStatus ways_in(const BackupContents& backup, const PasswordKeys& passwords, QString& reason) {
  if (!someone_can_log_in(backup, passwords)) return RestoreStatus::NoUserCanLogIn;
  reason = what_the_program_would_lack(backup, passwords);
  return reason.isEmpty() ? RestoreStatus::Done : RestoreStatus::UnusableRows;
}

RestoreStatus judge(const BackupContents& backup, const BackupKeys& keys, Reencipher& out, QString& reason) {
  if (of_a_later_version(backup)) return RestoreStatus::NewerVersion;
  if (!fits_this_program(backup)) {
    reason = backup.difference;
    return RestoreStatus::NotADatabase;
  }
  if (!backup.unusable.isEmpty()) {
    reason = backup.unusable;
    return RestoreStatus::UnusableRows;
  }
  const InstallSettings& here = install_settings();
  out = {};
  if (settings_read_with(backup, here.settings_key))
    return ways_in(backup, {PasswordKeys::Key, here.user_password_key}, reason);
  if (!keys.settings_key.isEmpty() && settings_read_with(backup, keys.settings_key)) {
    out = {Reencipher::FromKeys, keys, {}};
    // Without that installation's password key its passwords are taken as enciphered with this one's.
    return ways_in(
        backup, {PasswordKeys::Key, keys.user_password_key.isEmpty() ? here.user_password_key : keys.user_password_key},
        reason);
  }
  out.locked_out = users_locked_out(backup);
  if (!keys.reset_settings) {
    // The keys are asked for only when the backup could be taken with them.
    const RestoreStatus with_keys = ways_in(backup, {}, reason);
    return with_keys == RestoreStatus::Done ? RestoreStatus::SettingsUnreadable : with_keys;
  }
  out.action = Reencipher::Reset;
  return ways_in(backup, {PasswordKeys::None, {}}, reason);
}

RestoreStatus judge_file(FileRead read, const BackupContents& backup, const BackupKeys& keys, Reencipher& out,
                         RestoreReport& report) {
  if (read == FileRead::NewerTool) {
    report.reason = backup.client_version;
    return RestoreStatus::NewerTool;
  }
  if (read == FileRead::Damaged) {
    report.reason = backup.difference;
    return RestoreStatus::Damaged;
  }
  if (read != FileRead::Read) return RestoreStatus::NotADatabase;
  report.backup_version = backup.version;
  QString reason;
  const RestoreStatus judged = judge(backup, keys, out, reason);
  report.locked_out = out.locked_out;
  if (judged == RestoreStatus::NotADatabase || judged == RestoreStatus::UnusableRows) report.reason = reason;
  return judged;
}

bool encipher_again(platform::Database& db, const Reencipher& how) {
  if (how.action == Reencipher::Nothing) return true;
  const InstallSettings& here = install_settings();
  platform::Transaction transaction(db, platform::unchecked());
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

// Removes, when it goes, the log files a connection to a WAL-mode database file made beside it:
// reading a backup leaves nothing beside the keeper's file that was not there.
class OwnSidecars {
 public:
  explicit OwnSidecars(const QString& path) : path_(path) {
    for (const char* suffix : kSuffixes) there_ << QFileInfo::exists(path + QLatin1String(suffix));
  }
  ~OwnSidecars() {
    for (int i = 0; i < there_.size(); ++i)
      if (!there_[i]) QFile::remove(path_ + QLatin1String(kSuffixes[i]));
  }
  OwnSidecars(const OwnSidecars&) = delete;
  OwnSidecars& operator=(const OwnSidecars&) = delete;

 private:
  static constexpr const char* kSuffixes[] = {"-wal", "-shm"};
  QString path_;
  QList<bool> there_;
};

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
  const OwnSidecars sidecars(source_path);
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

QString first_free_name(const QString& stem, const QString& extension) {
  QString path = stem + extension;
  for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("(%1)").arg(n) + extension;
  return path;
}

Tick step_tick(const RestoreProgress& progress, RestoreStep step) {
  if (!progress) return {};
  return [&progress, step](qint64 done, qint64 total) { progress({step, done, total}); };
}

Tick begin_step(const RestoreProgress& progress, RestoreStep step) {
  Tick tick = step_tick(progress, step);
  if (tick) tick(0, 0);
  return tick;
}

}  // namespace backup_parts

using namespace backup_parts;

namespace {
// The copy with progress; defined with the copies below.
bool back_up_to(const platform::Database& source, const QString& file_path, Parts* parts, const Tick& tick = {});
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
  const OwnSidecars sidecars(file_path);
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
      })) {
    // A write to the file that never ended left its rollback journal beside it, which a read-only
    // open cannot roll back: the file alone may be half written.
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK)
      contents.difference = QStringLiteral("备份文件旁有未完成写入的回滚日志[%1]，备份文件可能只写了一半")
                                .arg(QFileInfo(file_path).fileName() + QStringLiteral("-journal"));
    return done(FileRead::Damaged);
  }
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
  contents.schema_checked = true;
  // A key counter at its end would stop the table's rows after the restore.
  const std::optional<QString> counters = sqlite_key_counter_difference(db, objects);
  if (!counters) return done(FileRead::Damaged);
  contents.unusable = *counters;
  // SQLite keeps whatever a column is given (an infinite number, a text in a number's column); the
  // program reads only what it writes.
  if (contents.unusable.isEmpty()) {
    const std::optional<QString> values = sqlite_value_difference(db, std::max(contents.version, 0));
    if (!values) return done(FileRead::Damaged);
    contents.unusable = *values;
  }
  const bool rows_read =
      for_each_row("SELECT ID, 密码, 权限级别, 用户, 权限 FROM 用户名称及权限",
                   [&](const QStringList& r) {
                     contents.user_rows.push_back({r[0].toLongLong(), r[1], r[2], r[3], r[4]});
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
  return read == FileRead::Read && fits_this_program(contents) && contents.unusable.isEmpty();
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
