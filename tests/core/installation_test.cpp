/*
 * Runs the start of the program against run directories and databases in different states, and
 * checks whether it installs, upgrades or refuses, what it tells the user and what it leaves on
 * disk. Tests built on the fixture begin with a working installation and damage or change it; the
 * FirstStart ones point the program at a temporary directory of their own. Where a start must be
 * killed or run without root's rights, it runs in a child process through EXPECT_EXIT, and the
 * parent judges the exit code. After install.ini is changed to lead to another database, the
 * settings are reloaded before the next start.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <QWidget>

#include "core/backup.h"
#include "core/connection.h"
#include "core/installation.h"
#include "platform/database.h"
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/unprivileged.h"

namespace {

// A file that cannot be opened reads as empty, so a comparison of bytes alone does not tell a
// missing file from an empty one.
QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the test that called it. The bytes reach the disk
// when the QFile closes at the end of the scope.
void put_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Only the nine permission bits; 0 if the path cannot be examined, which matches none of the modes
// expected below.
mode_t mode_of(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

}  // namespace

class InstallationTest : public testing_support::AppFixture {
 protected:
  // A snapshot as "name:size" of the files in the run directory and its date folder, hidden ones
  // included, so that a stray temporary file or a changed length shows up when two snapshots are
  // compared.
  QStringList files_in_run_directory() {
    QStringList out;
    for (const QString& sub : {QString(), QStringLiteral("/date")})
      for (const QFileInfo& f : QDir(run_dir() + sub).entryInfoList(QDir::Files | QDir::Hidden))
        out << f.fileName() + ":" + QString::number(f.size());
    return out;
  }
};

// install.ini beside a database holds the keys that wrote it: a damaged one stops the start.
TEST_F(InstallationTest, ADamagedInstallIniBesideADatabaseRefusesTheStartAndChangesNothing) {
  SKIP_ON_POSTGRESQL("the SQLite file");
  const QByteArray good = bytes_of(core::install_ini_path());
  ASSERT_TRUE(good.contains("database_key"));
  // Cuts the file four characters into the value of database_key: the 13 characters of
  // "database_key=" and 4 more are kept after the place where the key begins. The line is there,
  // but its value is incomplete.
  const QByteArray cut = good.left(good.indexOf("database_key=") + QByteArray("database_key=").size() + 4);
  struct Case {
    const char* what;
    std::optional<QByteArray> content;  // nullopt: no file
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"truncated", cut},
      {"garbled", QByteArray("\x8f\x01\xfe\xff[ci\x00pher]\x9a\n", 14)},
      {"key-less", QByteArray("[upgrade]\naccess_code=508236174\n")},
      {"a key of the wrong shape", QByteArray(good).replace("WXYZ", "wx")},
      {"GBK instead of UTF-8", platform::to_gbk(QString::fromUtf8(good))},
      {"empty", QByteArray()},
  };
  // Closed before its bytes are read, so that the fixture's connection cannot change the file
  // during the comparisons.
  db().close();
  const QByteArray database = bytes_of(core::database_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An absent content removes the file, while an empty one writes a file of no bytes. Each case
    // replaces the file whole, so nothing has to be restored between them.
    if (c.content) put_bytes(core::install_ini_path(), *c.content);
    else QFile::remove(core::install_ini_path());
    // Taken after the damage and before the start, so any difference is the work of
    // prepare_installation. In the missing case it also shows that no new install.ini was written.
    const QStringList files_before = files_in_run_directory();

    const core::StartCheck check = core::prepare_installation();
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.message.contains("〖" + core::install_ini_path() + "〗")) << check.message.toStdString();
    EXPECT_TRUE(check.message.contains("软件不能启动"));
    EXPECT_EQ(files_in_run_directory(), files_before);
    EXPECT_EQ(bytes_of(core::database_path()), database);
    if (c.content) {
      EXPECT_EQ(bytes_of(core::install_ini_path()), *c.content);
    }
  }
}

// With no database there is nothing the keys could still open, yet the start must neither replace
// the damaged file with new keys nor create a database.
TEST_F(InstallationTest, ADamagedInstallIniWithoutADatabaseIsLeftForTheUserToMend) {
  db().close();
  // The -wal and -shm files are SQLite's companions of the database; all three go, so that no
  // remains of it are found.
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(core::database_path() + suffix);
  put_bytes(core::install_ini_path(), "[cipher]\nsettings_key=ABC\n");
  EXPECT_FALSE(core::prepare_installation().ok);
  EXPECT_FALSE(QFileInfo::exists(core::database_path()));
  EXPECT_EQ(bytes_of(core::install_ini_path()), "[cipher]\nsettings_key=ABC\n");
}

// A start killed while it builds the database leaves no half-made database behind; the next
// start removes the remains and installs cleanly.
TEST(FirstStartKilled, TheNextStartInstallsCleanly) {
  // Kills at the first, the eighth and the fortieth statement, each in a new directory, to stop
  // the building at different depths.
  for (const int statements_before_kill : {1, 8, 40}) {
    SCOPED_TRACE(statements_before_kill);
    QTemporaryDir dir;
    core::set_run_directory(dir.path());
    // Static because the SQLite callbacks are plain function pointers and cannot capture a local
    // variable.
    static int kill_after;
    kill_after = statements_before_kill;
    // The block runs in a child process, so neither the registered extension nor the exit touches
    // this one. Had the installation finished before the countdown did, the child would exit with
    // 0 and the test would fail.
    EXPECT_EXIT(
        {
          sqlite3_auto_extension(reinterpret_cast<void (*)()>(+[](sqlite3* db, char**, const void*) -> int {
            // SQLite calls this as a statement starts to run, on each connection opened after the
            // extension was registered. With 8, seven statements pass and the eighth ends the
            // process. std::_Exit runs no destructors, so nothing is closed or tidied up, as in a
            // real kill.
            sqlite3_trace_v2(
                db, SQLITE_TRACE_STMT,
                [](unsigned, void*, void*, void*) -> int {
                  if (--kill_after == 0) std::_Exit(9);
                  return 0;
                },
                nullptr);
            return SQLITE_OK;
          }));
          core::ensure_installation();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(9), "");
    // The database must not appear under its final name until it is complete, or the next start
    // would take the half-made one for an installed one.
    EXPECT_FALSE(QFileInfo::exists(core::database_path()));

    const core::StartCheck check = core::prepare_installation();
    ASSERT_TRUE(check.ok) << check.message.toStdString();
    // The temporary file is gone.
    EXPECT_EQ(QDir(dir.path() + "/date").entryList(QDir::Files | QDir::Hidden).join(","), "ljsjk.db");
    platform::Database db;
    ASSERT_TRUE(db.open(core::database_path()));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM 报表打印设置").toInt(), 6);
  }
}

TEST(FirstStart, DatabaseKeysAndBackupsAreForTheUserOnly) {
  // With this mask new folders would normally get 0755 and files 0644, readable by others, so the
  // 0700 and 0600 below have to come from the program itself. The mask holds for the whole process
  // and is put back at the end.
  const mode_t previous = ::umask(022);
  QTemporaryDir home;
  // A folder that does not exist yet, so the installation has to create it and choose its mode.
  const QString run = home.path() + "/reagent-store";
  core::set_run_directory(run);
  ASSERT_TRUE(core::ensure_installation());
  EXPECT_EQ(mode_of(run), 0700u);
  EXPECT_EQ(mode_of(run + "/date"), 0700u);
  EXPECT_EQ(mode_of(core::database_path()), 0600u);
  EXPECT_EQ(mode_of(core::install_ini_path()), 0600u);

  platform::Database db;
  ASSERT_TRUE(db.open(core::database_path()));
  // The backup folder does not exist either; the backup makes it, and it must be as closed as the
  // run directory.
  const QString backup = home.path() + "/备份/copy.bak";
  ASSERT_TRUE(core::back_up_database_to(db, backup));
  EXPECT_EQ(mode_of(home.path() + "/备份"), 0700u);
  EXPECT_EQ(mode_of(backup), 0600u);
  ::umask(previous);
}

TEST_F(InstallationTest, ADatabaseThatCannotBeWrittenIsRefusedAtStartWithTheReason) {
  SKIP_ON_POSTGRESQL("the SQLite file");
  db().close();
  struct Case {
    const char* what;
    // Both modes are set for every case, so that only one of the two stands in the way: 0444 with
    // an open folder, then 0666 in a folder of mode 0555. The folder counts because SQLite creates
    // its journal files beside the database.
    mode_t file_mode;
    mode_t folder_mode;
    const char* reason;
  };
  const Case cases[] = {
      {"read-only file", 0444, 0777, "文件是只读的或没有写入权限"},
      {"read-only folder", 0666, 0555, "它所在的文件夹〖"},
  };
  // Root is not held back by permission bits, so the start is tried as an ordinary user, who needs
  // the run directory made over to them first.
  testing_support::hand_over_to_unprivileged_user(run_dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::set_mode(core::database_path(), c.file_mode);
    testing_support::set_mode(run_dir() + "/date", c.folder_mode);
    // The exit code tells the outcomes apart: 2 if the rights could not be dropped, 1 if the start
    // was accepted or the message lacks the path or the reason, 0 if all is as expected. The
    // message goes to stderr, where a failing test shows it.
    EXPECT_EXIT(
        {
          if (!testing_support::drop_to_unprivileged_user()) std::_Exit(2);
          const core::StartCheck check = core::prepare_installation();
          std::fprintf(stderr, "%s\n", check.message.toUtf8().constData());
          const bool named = check.message.contains("软件数据库〖" + core::database_path() + "〗不能写入：");
          std::_Exit(!check.ok && named && check.message.contains(QString::fromUtf8(c.reason)) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  // Gives back the modes of a normal installation, so that the fixture can work with the files
  // again.
  testing_support::set_mode(run_dir() + "/date", 0700);
  testing_support::set_mode(core::database_path(), 0600);
}

// A server database made empty by its administrator gets the tables and default rows at the
// first start of any workstation; without [database] the workstation is back on its own file.
TEST_F(InstallationTest, AnEmptyServerDatabaseIsFilledAtFirstStartAndWithoutDatabaseSettingsTheFileReturns) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  // Only the name in [database] is changed below; engine, host and user still lead to the same
  // server.
  const platform::DatabaseLocation empty = new_empty_server_database();
  {
    platform::IniFile ini(core::install_ini_path());
    ASSERT_TRUE(ini.write("database", "name", empty.name));
  }
  // database_location() must give the new name from here on; the check of the opened location
  // confirms that it does.
  core::reload_install_settings();
  const core::StartCheck check = core::prepare_installation();
  ASSERT_TRUE(check.ok) << check.message.toStdString();
  platform::Database server;
  ASSERT_TRUE(server.open(core::database_location()));
  EXPECT_EQ(server.location().name, empty.name);
  EXPECT_EQ(server.scalar("SELECT count(*) FROM 报表打印设置").toInt(), 6);
  EXPECT_EQ(server.scalar("SELECT 密码 FROM 用户名称及权限 WHERE ID = 1").toString(), "");  // asked at first login
  // A second workstation's start finds the tables and adds nothing.
  ASSERT_TRUE(core::prepare_installation().ok);
  // Five rows after two starts: filling the tables a second time would have raised the count.
  EXPECT_EQ(server.scalar("SELECT count(*) FROM 试剂基础设置").toInt(), 5);
  // While the workstation uses the server, no local database file may appear.
  EXPECT_FALSE(QFileInfo::exists(core::database_path()));

  {
    platform::IniFile ini(core::install_ini_path());
    // Without these keys the location falls back to the file, which the next start has to create,
    // as it was absent until now.
    for (const char* key : {"engine", "host", "name", "user"}) ASSERT_TRUE(ini.remove("database", key));
  }
  core::reload_install_settings();
  ASSERT_TRUE(core::prepare_installation().ok);
  platform::Database local;
  ASSERT_TRUE(local.open(core::database_location()));
  EXPECT_FALSE(local.is_postgresql());
  EXPECT_TRUE(QFileInfo::exists(core::database_path()));
}

TEST_F(InstallationTest, AnUnknownDatabaseEngineRefusesTheStart) {
  {
    platform::IniFile ini(core::install_ini_path());
    ASSERT_TRUE(ini.write("database", "engine", "mysql"));
  }
  const core::StartCheck check = core::prepare_installation();
  EXPECT_FALSE(check.ok);
  // The message must quote the value found, so the user can see which entry in install.ini is
  // meant.
  EXPECT_TRUE(check.message.contains("〖mysql〗")) << check.message.toStdString();
}

// A database that a later version of the program has upgraded (another workstation of a shared
// server runs it, or a backup of it was restored): this program must not write to it, neither at
// start nor in a window opened after the other workstation upgraded.
TEST_F(InstallationTest, ADatabaseOfALaterVersionIsRefusedAtStartAndByEveryWindow) {
  // One above the latest is the smallest version that must be refused.
  const int later = schema::latest_version() + 1;
  ASSERT_TRUE(testing_support::set_schema_version(db(), later));
  const QString refusal = QStringLiteral(
                              "软件数据库已被较新版本的本软件升级（数据库版本%1，本软件只能使用版本%2及以前的"
                              "数据库）。为免写坏数据，本软件不能再使用该数据库，请将本软件更新到最新版本后再启动。")
                              .arg(later)
                              .arg(schema::latest_version());
  const core::StartCheck check = core::prepare_installation();
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.message, refusal);
  EXPECT_EQ(schema::schema_version(db()), later);  // left as it is

  QWidget window;
  window.show();
  platform::Database window_db;
  // A window does its own check when it connects. A refusal has to show the same message as the
  // start, leave the connection closed and hide the window, so that nobody goes on working in it.
  EXPECT_FALSE(core::open_database_connection(window_db, &window));
  EXPECT_EQ(desktop->last_message(), refusal);
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_FALSE(window_db.is_open());
  EXPECT_FALSE(window.isVisible());

  // This program's own version and any earlier one it takes.
  ASSERT_TRUE(testing_support::set_schema_version(db(), schema::latest_version()));
  // Only the version number has changed back, so the refusals above depended on it alone. The
  // window is optional: null is accepted here.
  EXPECT_TRUE(core::prepare_installation().ok);
  EXPECT_TRUE(core::open_database_connection(window_db, nullptr));
}

// A store of version 27 holding a line its totals cannot count (a typing slip of 10^14 yuan):
// the start upgrades the rest, says which line and what to do, and goes on; mended, the next
// start counts the totals.
TEST_F(InstallationTest, AStartThatCannotCountALineNamesItAndGoesOn) {
  // The older store is needed so that the start has upgrades to run; the line goes in before them,
  // and its amount is 1000000 × 100000000 = 10^14.
  use_database_at_version(27);
  ASSERT_TRUE(
      db().exec("INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 数量, 单价) VALUES ('2', '[出]20170301-001', "
                "'2017-03-01 00:00:00', 1000000, 100000000)"));
  const core::StartCheck check = core::prepare_installation();
  // The start succeeds, and the trouble is reported in notice, apart from the message that goes
  // with a refusal.
  EXPECT_TRUE(check.ok);
  EXPECT_TRUE(check.notice.startsWith("软件数据库已升级到版本" + QString::number(schema::latest_version()) +
                                      "，但试剂变动的金额合计超出本软件能够记录的范围，未能统计"))
      << check.notice.toStdString();
  EXPECT_TRUE(check.notice.contains("出库单[出]20170301-001 2017-03-01 〖〗 数量1000000 单价100000000"))
      << check.notice.toStdString();
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());

  // At a price of 1 the line comes to 1000000, which can be counted.
  ASSERT_TRUE(db().exec("UPDATE 试剂变动 SET 单价 = 1"));
  // The version is already the latest, so this start has no upgrade left to run and must still
  // make up the totals that were left out. An empty mismatch below means they agree with the
  // movements.
  const core::StartCheck mended = core::prepare_installation();
  EXPECT_TRUE(mended.ok);
  EXPECT_EQ(mended.notice, "");
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());
  EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
}
