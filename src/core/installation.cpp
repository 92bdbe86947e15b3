#include "core/installation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>

#include "core/connection.h"
#include "platform/cipher.h"
#include "platform/database.h"
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "schema/schema.h"

namespace core {
namespace {

QString& run_dir_override() {
  static QString dir;
  return dir;
}

InstallSettings& cached() {
  static InstallSettings s = load_install_settings();
  return s;
}

const QString kCipher = QStringLiteral("cipher");
const QString kDatabase = QStringLiteral("database");
const QString kSQLite = QStringLiteral("sqlite");
const QString kPostgreSQL = QStringLiteral("postgresql");

const QString kOpenFailed = QStringLiteral("软件数据库打开失败，软件无法登陆，请稍后重试！");

// The totals could not be counted (the database busy or failing): they stay marked as not counted
// until a later start counts them.
const QString kTotalsNotCounted = QStringLiteral(
    "试剂变动的金额合计未能重新统计，试剂信息一览暂时不能显示变动金额。请稍后重新启动软件，金额合计即重新统计。");

// The triggers could be neither made again nor the totals marked: nothing was changed.
const QString kRepairFailed =
    QStringLiteral("试剂变动的金额合计未能重新统计，软件不能启动，软件数据库未作改动。请稍后重新启动软件。");

StartCheck refuse(const QString& message) { return {false, message, {}}; }

// Upgrades the database as every window's connection would, once at the start, where what it
// cannot do is said: a database of a later program is refused (this one must not write to it).
StartCheck up_to_date(platform::Database& db, const schema::UpgradeProgress& progress) {
  const schema::UpgradeResult upgrade = schema::bring_up_to_date(db, {progress, true});
  if (upgrade.status == schema::UpgradeStatus::NewerThanProgram) return refuse(newer_database_text(upgrade.version));
  StartCheck check;
  if (upgrade.totals_out_of_range) check.notice = uncounted_movements_text(upgrade.uncounted);
  // Totals a former start left not counted that this one could not count either.
  else if (upgrade.version == schema::latest_version() && !schema::movement_totals_counted(db))
    check.notice = kTotalsNotCounted;
  if (upgrade.status != schema::UpgradeStatus::Current) return check;
  // Writers this program does not control (a restored backup's, a hand's) may have dropped the
  // totals' triggers or left a reagent's sort key behind its name: both are put right here.
  if (!schema::totals_triggers_intact(db)) {
    const auto told = [&](qint64 done, qint64 total) {
      if (progress) progress({upgrade.version, upgrade.version, schema::UpgradeWork::Repair, done, total});
    };
    told(0, 0);
    const schema::TotalsRecount recount = schema::remake_totals_triggers(db, told);
    const bool counted = schema::movement_totals_counted(db);
    // Neither made again nor marked as not counted (the database busy or refusing every write):
    // the figures read from the totals would be taken as right, and postings would miss them.
    if (!recount.done && counted && !schema::totals_triggers_intact(db)) return refuse(kRepairFailed);
    if (recount.out_of_range) check.notice = uncounted_movements_text(recount.uncounted);
    else if (!recount.done && !counted)
      check.notice = kTotalsNotCounted;
  }
  schema::mend_reagent_sort_keys(db);
  return check;
}

// The shapes of the key texts: six Chinese characters (two GBK bytes each), four and eight
// upper-case Latin letters. A cut or garbled file does not pass.
bool keys_look_right(const platform::IniFile& ini) {
  static const QRegularExpression latin4(QStringLiteral("^[A-Z]{4}$"));
  static const QRegularExpression latin8(QStringLiteral("^[A-Z]{8}$"));
  const QString database_key = ini.read(kCipher, QStringLiteral("database_key"));
  bool chinese = database_key.size() == 6 && platform::gbk_length(database_key) == 12;
  for (const QChar c : database_key) chinese = chinese && c.unicode() >= 0x80;
  return chinese && latin4.match(ini.read(kCipher, QStringLiteral("user_password_key"))).hasMatch() &&
         latin8.match(ini.read(kCipher, QStringLiteral("settings_key"))).hasMatch();
}

bool write_new_install_ini(platform::IniFile& ini) {
  ini.set(kCipher, QStringLiteral("database_key"), platform::random_hanzi_key(6));
  ini.set(kCipher, QStringLiteral("user_password_key"), platform::random_latin_key(4));
  ini.set(kCipher, QStringLiteral("settings_key"), platform::random_latin_key(8));
  ini.set(kCipher, QStringLiteral("database_password"), QString());
  ini.set(kDatabase, QStringLiteral("engine"), kSQLite);
  for (const char* key : {"host", "port", "name", "user"}) ini.set(kDatabase, QString::fromUtf8(key), QString());
  ini.set(QStringLiteral("upgrade"), QStringLiteral("access_code"), QStringLiteral("508236174"));
  ini.set(QStringLiteral("web"), QStringLiteral("home_page"), QString());
  ini.set(QStringLiteral("web"), QStringLiteral("contact_page"), QString());
  ini.set(QStringLiteral("tools"), QStringLiteral("calculator"), QStringLiteral("gnome-calculator"));
  ini.set(QStringLiteral("tools"), QStringLiteral("text_editor"), QStringLiteral("gedit"));
  // Written once, whole: a start cut short leaves no file with half the keys.
  return ini.save() && QFile::setPermissions(ini.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void remove_database_files(const QString& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QString::fromUtf8(suffix));
}

bool sync_path(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Built complete under a temporary name and renamed into place, so that a start cut short
// never leaves a half-made database under the real name.
bool create_database_in_place(const QString& db_path) {
  const QString temp = new_database_path();
  bool ok;
  {
    OwnerOnlyFiles owner_only;
    ok = schema::create_new_database(temp, install_settings().settings_key);
  }
  ok = ok && !QFileInfo::exists(temp + QStringLiteral("-wal")) && sync_path(temp) &&
       ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(db_path).constData()) == 0;
  if (!ok) {
    remove_database_files(temp);
    return false;
  }
  sync_path(QFileInfo(db_path).absolutePath());
  return true;
}

// Empty when the database can be written; otherwise why not.
QString write_problem(const QString& db_path) {
  const auto refused = [](const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0 ? errno : 0;
  };
  const QString folder = QFileInfo(db_path).absolutePath();
  if (const int e = refused(db_path)) return e == EROFS ? QStringLiteral("它所在的文件系统是只读的") : QStringLiteral("文件是只读的或没有写入权限");
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString side = db_path + QString::fromUtf8(suffix);
    if (QFileInfo::exists(side) && refused(side))
      return QStringLiteral("它的日志文件〖%1〗不能写入").arg(QDir::toNativeSeparators(side));
  }
  if (const int e = refused(folder))
    return e == EROFS ? QStringLiteral("它所在的文件系统是只读的")
                      : QStringLiteral("它所在的文件夹〖%1〗不能写入，软件无法在其中建立日志文件")
                            .arg(QDir::toNativeSeparators(folder));
  return {};
}

}  // namespace

QString run_directory() {
  if (!run_dir_override().isEmpty()) return run_dir_override();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/reagent-store");
}

void set_run_directory(const QString& path) {
  run_dir_override() = QDir::cleanPath(path);
  reload_install_settings();
}

QString database_path() { return run_directory() + QStringLiteral("/date/ljsjk.db"); }
QString settings_ini_path() { return run_directory() + QStringLiteral("/ljpz.ini"); }
QString install_ini_path() { return run_directory() + QStringLiteral("/install.ini"); }
QString default_backup_folder() { return QDir::homePath() + QStringLiteral("/试剂管理系统数据_备份"); }

bool help_reminders_on() {
  return platform::IniFile(settings_ini_path()).read(QStringLiteral("设置"), QStringLiteral("帮助提醒")) ==
         QStringLiteral("打开");
}

InstallSettings load_install_settings() {
  platform::IniFile ini(install_ini_path());
  InstallSettings s;
  s.database_key = ini.read(kCipher, QStringLiteral("database_key"));
  s.user_password_key = ini.read(kCipher, QStringLiteral("user_password_key"));
  s.settings_key = ini.read(kCipher, QStringLiteral("settings_key"));
  s.database_password = ini.read(kCipher, QStringLiteral("database_password"));
  s.upgrade_access_code = ini.read(QStringLiteral("upgrade"), QStringLiteral("access_code"));
  s.home_page = ini.read(QStringLiteral("web"), QStringLiteral("home_page"));
  s.contact_page = ini.read(QStringLiteral("web"), QStringLiteral("contact_page"));
  s.calculator = ini.read(QStringLiteral("tools"), QStringLiteral("calculator"));
  s.text_editor = ini.read(QStringLiteral("tools"), QStringLiteral("text_editor"));
  s.database_engine = ini.read(kDatabase, QStringLiteral("engine")).trimmed();
  s.database_host = ini.read(kDatabase, QStringLiteral("host")).trimmed();
  s.database_port = ini.read(kDatabase, QStringLiteral("port")).trimmed();
  s.database_name = ini.read(kDatabase, QStringLiteral("name")).trimmed();
  s.database_user = ini.read(kDatabase, QStringLiteral("user")).trimmed();
  return s;
}

bool database_engine_known(const InstallSettings& s) {
  return s.database_engine.isEmpty() || s.database_engine.compare(kSQLite, Qt::CaseInsensitive) == 0 ||
         s.database_engine.compare(kPostgreSQL, Qt::CaseInsensitive) == 0;
}

platform::DatabaseLocation database_location() {
  const InstallSettings& s = install_settings();
  if (s.database_engine.compare(kPostgreSQL, Qt::CaseInsensitive) != 0)
    return platform::DatabaseLocation::file(database_path());
  platform::DatabaseLocation l;
  l.engine = platform::Engine::PostgreSQL;
  l.host = s.database_host;
  l.port = s.database_port.toInt();
  l.name = s.database_name;
  l.user = s.database_user;
  l.password = platform::decrypt_text(s.database_password, s.database_key);
  return l;
}

const InstallSettings& install_settings() { return cached(); }

void reload_install_settings() { cached() = load_install_settings(); }

QString new_database_path() { return database_path() + QStringLiteral(".new"); }

void remove_interrupted_restore_files() {
  const QFileInfo live(database_path());
  const QDir dir(live.absolutePath());
  const QStringList parts = dir.entryList(
      {QStringLiteral(".") + live.fileName() + QStringLiteral(".restore*"), QStringLiteral(".ljsjk恢复前*.part*")},
      QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& part : parts) QFile::remove(dir.filePath(part));
}

OwnerOnlyFiles::OwnerOnlyFiles() : previous_(::umask(077)) {}
OwnerOnlyFiles::~OwnerOnlyFiles() { ::umask(static_cast<mode_t>(previous_)); }

StartCheck prepare_installation(const schema::UpgradeProgress& progress) {
  const QString db_path = database_path();
  const bool database_exists = QFileInfo::exists(db_path);
  const QString ini_path = install_ini_path();

  // The keys must be those that wrote the database: nothing is changed until they are known.
  platform::IniFile ini(ini_path);
  QString ini_fault;
  if (!ini.existed()) {
    if (QFileInfo::exists(ini_path)) ini_fault = QStringLiteral("不能读取");
    else if (database_exists) ini_fault = QStringLiteral("不存在");
  } else if (!ini.was_utf8()) {
    ini_fault = QStringLiteral("不是UTF-8编码的文本");
  } else if (!keys_look_right(ini)) {
    ini_fault = QStringLiteral("缺少密钥或密钥已损坏");
  }
  if (!ini_fault.isEmpty()) {
    const QString advice = database_exists
                               ? QStringLiteral("软件数据库〖%1〗要用此文件中原有的密钥才能读出，软件不能启动，"
                                                "两个文件都未作改动。请从备份中恢复此文件后重新启动软件。")
                                     .arg(QDir::toNativeSeparators(db_path))
                               : QStringLiteral("软件不能启动，此文件未作改动。请改正或删除此文件后重新启动软件。");
    return refuse(QStringLiteral("安装设置文件〖%1〗%2。").arg(QDir::toNativeSeparators(ini_path), ini_fault) + advice);
  }

  {
    OwnerOnlyFiles owner_only;
    QDir root(run_directory());
    for (const char* sub : {"date", "wendu", "ddzrk/cg", "ddzrk/sb"}) {
      if (!root.mkpath(QString::fromUtf8(sub)))
        return refuse(QStringLiteral("软件数据文件夹〖%1〗不能建立，软件不能启动。")
                          .arg(QDir::toNativeSeparators(root.filePath(QString::fromUtf8(sub)))));
    }
    remove_interrupted_restore_files();
    if (!ini.existed() && !write_new_install_ini(ini))
      return refuse(QStringLiteral("安装设置文件〖%1〗不能写入，软件不能启动。").arg(QDir::toNativeSeparators(ini_path)));
  }
  reload_install_settings();

  if (!database_engine_known(install_settings()))
    return refuse(QStringLiteral("安装设置文件〖%1〗中[database] engine的值〖%2〗不是sqlite或postgresql，软件不能启动，"
                                 "此文件未作改动。请改正此文件后重新启动软件。")
                      .arg(QDir::toNativeSeparators(ini_path), install_settings().database_engine));
  if (const platform::DatabaseLocation server = database_location(); server.is_server()) {
    // A new server database is empty: the first workstation to start creates the tables.
    platform::Database db;
    if (!db.open_raw(server)) return refuse(kOpenFailed);
    if (!db.has_program_tables() && !schema::create_tables(db, install_settings().settings_key))
      return refuse(kOpenFailed);
    return db.has_program_tables() ? up_to_date(db, progress) : refuse(kOpenFailed);
  }

  remove_database_files(new_database_path());
  if (!database_exists && !create_database_in_place(db_path)) return refuse(kOpenFailed);

  if (const QString why = write_problem(db_path); !why.isEmpty())
    return refuse(QStringLiteral("软件数据库〖%1〗不能写入：%2。软件不能启动，请检查权限后重新启动软件。")
                      .arg(QDir::toNativeSeparators(db_path), why));

  // A file that is not this program's database is refused here, before any window uses it.
  platform::Database probe;
  if (!probe.open(db_path)) return refuse(kOpenFailed);
  return up_to_date(probe, progress);
}

bool ensure_installation() { return prepare_installation().ok; }

}  // namespace core
