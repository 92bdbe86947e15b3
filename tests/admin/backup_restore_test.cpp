/*
 * Drives the settings window's backup and restore buttons against the fixture's database, then
 * checks the files, messages, recorded settings and rows that result. A typical test backs up into
 * `folder`, changes the live rows, restores the file through the same window and looks at which
 * rows remain. Dialogs and questions are answered from lists on `desktop`, so an answer has to be
 * queued before the click that needs it. A completed restore hands an exit code to the window's
 * end callback and leaves the program's connections closed, so the rows are then read through new
 * ones. Expectations differ between a SQLite file and a server database, and some tests run on one
 * of them alone.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "admin/settings_window.h"
#include "core/backup.h"
#include "core/installation.h"
#include "core/session.h"
#include "platform/ini_file.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "support/fixture.h"

using admin::SettingsWindow;

namespace {

// Ends in an ASCII colon; titles are compared exactly, so one with the full-width colon would not
// match.
const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");

class BackupRestoreTest : public testing_support::AppFixture {
 protected:
  // The base fixture goes first because the folder is made under its run directory. The folder's
  // Chinese name also takes a non-ASCII path through backup and restore.
  void SetUp() override {
    AppFixture::SetUp();
    folder = run_dir() + "/选定的备份";
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  // The callback stores the exit code in `end_codes`, so a test can tell whether the window asked
  // the program to end. It captures the fixture, which must therefore outlive the window.
  std::unique_ptr<SettingsWindow> open() {
    return std::make_unique<SettingsWindow>(nullptr, 2, 0,
                                            admin::SettingsPorts{{}, [this](int code) { end_codes.push_back(code); }});
  }
  // Backs up through the window into `folder`, chosen in the folder dialog.
  QString back_up(SettingsWindow& w) {
    // Queued before the click, since the click opens the folder dialog that takes this answer.
    desktop->file_answers.push_back(folder);
    w.超级按钮_设置数据备份目录->click();
    w.超级按钮_数据备份->click();
    // QDir sorts by name unless told otherwise, so `last()` is the last name and not necessarily
    // the newest file. Hidden files are left out, and an empty result means the folder holds no
    // .bak file.
    const QStringList files = QDir(folder).entryList({"*.bak"}, QDir::Files);
    return files.isEmpty() ? QString() : folder + "/" + files.last();
  }
  // Gives no result of its own: the outcome is read from the messages, `end_codes` and the rows. A
  // "no" to the confirming question has to be queued in `message_answers` beforehand.
  void restore(SettingsWindow& w, const QString& file) {
    desktop->file_answers.push_back(file);
    w.超级按钮_选择数据恢复文件->click();
    w.超级按钮_数据恢复->click();
  }
  // Takes the database as an argument so that the same count serves the live data, an opened
  // backup and a second connection.
  int suppliers(platform::Database& on, const char* name) {
    return on.scalar("SELECT count(*) FROM 供应商 WHERE 名称 = ?", {QString::fromUtf8(name)}).toInt();
  }
  // Another program's connection that keeps its write only in the write-ahead log beside the
  // live file and holds that log open; closed by the caller.
  sqlite3* keep_row_in_wal(const char* name) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(core::database_path()).constData(), &raw), SQLITE_OK);
    // Without this, closing the last connection would move the log into the database file and
    // delete the log.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Turns off the automatic checkpoint, which could otherwise move the row into the main file
    // after a commit.
    sqlite3_exec(raw, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    // The name goes into the statement as it stands, so it must not contain a single quote.
    const QByteArray sql = "INSERT INTO 供应商 (名称) VALUES ('" + QByteArray(name) + "')";
    EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Proves that the row went to the log. If the live database were not in write-ahead mode there
    // would be no such file, and the restore test would no longer cover this case.
    EXPECT_GT(QFileInfo(core::database_path() + "-wal").size(), 0);
    return raw;
  }
  // A backup of a new database of this program that `change` then spoiled.
  QString spoiled_backup(const QString& name, const std::function<bool(platform::Database&)>& change) {
    platform::Database other;
    // On a server an empty database is made first and the tables are created through the open
    // connection; with SQLite one call makes the file with its tables, which is then opened.
    if (testing_support::on_postgresql()) {
      EXPECT_TRUE(other.open_raw(new_empty_server_database()));
      EXPECT_TRUE(schema::create_tables(other, testing_support::kTestSettingsKey));
    } else {
      EXPECT_TRUE(schema::create_new_database(folder + "/" + name + ".db", testing_support::kTestSettingsKey));
      EXPECT_TRUE(other.open_raw(folder + "/" + name + ".db"));
    }
    // The change is made before the backup is taken, so the .bak file is itself well formed and
    // any refusal comes from its content.
    EXPECT_TRUE(change(other)) << name.toStdString() << ": " << other.last_error().toStdString();
    const QString file = folder + "/" + name + ".bak";
    EXPECT_TRUE(core::back_up_database_to(other, file));
    return file;
  }
  QString folder;
  // Stays empty until a restore completes, which adds a single 0; a refused or declined restore
  // must add nothing.
  std::vector<int> end_codes;
};

TEST_F(BackupRestoreTest, ABackupGoesIntoTheChosenFolderAndIsRecordedAfterwards) {
  auto w = open();
  EXPECT_EQ(w->标签_最近备份时间->text(), "目前软件没有备份数据!");
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('华东试剂')"));
  const QString file = back_up(*w);
  // Built from the user's name and the fixture's fixed time without zero padding, as in 8时5分9秒.
  // The copies a restore keeps use the padded form 20170311080509 instead.
  EXPECT_EQ(QFileInfo(file).fileName(), "5.0版管理员于2017年3月11日8时5分9秒备份.bak");
  // The backup carries the program's data, user table included, so neither group nor others may
  // read it.
  EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  EXPECT_EQ(desktop->last_message(), "数据已备份成功!当软件数据出错时,可以用〖数据恢复〗功能进行恢复!");
  EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  const platform::IniFile ini(core::settings_ini_path());
  EXPECT_EQ(ini.read("数据备份目录", "路径"), folder);
  EXPECT_EQ(ini.read("数据备份目录", "最后备份时间"), "2017年3月11日8时5分9秒");
  // The tab says so at once.
  EXPECT_EQ(w->标签_最近备份时间->text(), "最近备份时间:2017年3月11日8时5分9秒");
  EXPECT_EQ(w->标签_上次备份目录->text(), "上次备份目录:" + folder);
  // The row is read back out of the backup, because the success message alone would not show that
  // the data is in it.
  platform::Database copy;
  ASSERT_TRUE(open_backup(copy, file));
  EXPECT_EQ(suppliers(copy, "华东试剂"), 1);

  // Cancelling the chooser takes the default folder and says so.
  w->超级按钮_设置数据备份目录->click();
  // No answer is queued any more, which the desktop treats as a cancelled dialog.
  EXPECT_EQ(w->编辑框_备份路径->text(), core::default_backup_folder());
  EXPECT_EQ(desktop->last_message(),
            "数据备份路径不合法，系统将使用〖" + core::default_backup_folder() + "〗作为数据备份目录！");
}

TEST_F(BackupRestoreTest, ALongUserNameStillGivesABackup) {
  // Common Linux file systems limit a file name to 255 bytes. Ninety of these Chinese characters
  // are 270 bytes in UTF-8, so a limit counted in characters would let them through; 300 letters
  // exceed it either way.
  for (const QString& name : {QString(90, QChar(0x8BD5)), QString(300, 'a')}) {
    core::session().current_user_name = name;
    auto w = open();
    EXPECT_FALSE(back_up(*w).isEmpty());
    EXPECT_EQ(desktop->last_message(), "数据已备份成功!当软件数据出错时,可以用〖数据恢复〗功能进行恢复!");
  }
  // `back_up` would also return a file left by the first round, so this count is what shows that
  // each name gave a file of its own.
  EXPECT_EQ(QDir(folder).entryList({"*.bak"}, QDir::Files).size(), 2);
}

TEST_F(BackupRestoreTest, ABackupWithoutAFolderOrRightIsRefused) {
  auto w = open();
  w->编辑框_备份路径->clear();
  w->超级按钮_数据备份->click();
  EXPECT_EQ(desktop->last_message(), "请选择软件数据的备份路径!");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  // Each character is one right. Sixteen ones put the '0' at index 16, which refuses the backup;
  // seventeen ones, further down, move it to index 17, which refuses the restore.
  core::session().current_permission_text = QString(16, '1') + "0";
  // The folder box is still empty here, yet the message is about the right: the right is checked
  // before the path.
  w->超级按钮_数据备份->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有数据备份的权限，如果要使用本功能请与管理员联系！");
  core::session().current_permission_text = QString(17, '1') + "0";
  w->超级按钮_数据恢复->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有恢复数据的权限，如果要使用本功能请与管理员联系！");
  // A refusal must leave neither a file nor a recorded backup time, or the tab would later report
  // a backup that does not exist.
  EXPECT_TRUE(QDir(folder).isEmpty());
  EXPECT_TRUE(platform::IniFile(core::settings_ini_path()).read("数据备份目录", "最后备份时间").isEmpty());
}

TEST_F(BackupRestoreTest, ARestoreAfterTheQuestionReplacesTheDataEvenWithAWriteAheadLogLeftBeside) {
  SKIP_ON_POSTGRESQL("the SQLite file and its write-ahead log");
  auto w = open();
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份前')"));
  const QString file = back_up(*w);
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份后')"));
  sqlite3* other_program = keep_row_in_wal("只在日志里");
  // A row in a second table that was empty at the time of the backup; its absence afterwards shows
  // that more than the suppliers is replaced.
  ASSERT_TRUE(db().exec("INSERT INTO 运行信息 (ID, 内容) VALUES (1, 'x')"));

  // No: nothing happens.
  desktop->message_answers = {platform::kAnswerNo};
  restore(*w, file);
  EXPECT_EQ(w->编辑框_数据恢复路径->text(), file);
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(db(), "备份后"), 1);

  // Cleared so that the count covers this run alone: one question and one result. The queued "no"
  // has been used, and the restore goes ahead on the desktop's default answer.
  desktop->messages.clear();
  restore(*w, file);
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconQuestion | platform::kYesNo);
  EXPECT_EQ(desktop->messages[1].text, "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(desktop->messages[1].title, kTipAscii);
  EXPECT_EQ(end_codes, std::vector<int>{0});

  // The next start sees the data as backed up, and nothing of a log beside the old file.
  w.reset();
  // Held open until now, so the restore had to replace the file while another connection was using
  // the old log. This close runs no checkpoint that could carry old pages into the new file.
  sqlite3_close(other_program);
  EXPECT_FALSE(db().is_open());  // every connection of the program was closed
  platform::Database next;
  ASSERT_TRUE(next.open(core::database_path()));
  // Old log pages applied to the new file could damage it without any missing row showing it,
  // hence the check of the whole database.
  EXPECT_EQ(next.scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_EQ(suppliers(next, "备份前"), 1);
  EXPECT_EQ(suppliers(next, "备份后"), 0);
  EXPECT_EQ(suppliers(next, "只在日志里"), 0);
  EXPECT_EQ(next.scalar("SELECT count(*) FROM 运行信息").toInt(), 0);

  // The database as it was is kept beside the live file.
  const QStringList kept = QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*.db"}, QDir::Files);
  ASSERT_EQ(kept, QStringList{"ljsjk恢复前20170311080509.db"});
  platform::Database before;
  ASSERT_TRUE(before.open(QFileInfo(core::database_path()).path() + "/" + kept[0]));
  EXPECT_EQ(suppliers(before, "备份后"), 1);
  // This row was in the log and not in the main file, so the kept copy has to take in the log's
  // content; copying the .db file alone would lose it.
  EXPECT_EQ(suppliers(before, "只在日志里"), 1);
}

// A server database: the dump's rows replace the database's in one go, seen by every
// workstation, and the database as it was is dumped beside the program.
TEST_F(BackupRestoreTest, ARestoreOnTheServerReplacesTheRowsAndKeepsTheDatabaseAsItWas) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  auto w = open();
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份前')"));
  const QString file = back_up(*w);
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份后')"));
  ASSERT_TRUE(db().exec("INSERT INTO 运行信息 (ID, 内容) VALUES (1, 'x')"));
  // Stays connected throughout, so the restore cannot count on being the database's sole client.
  const auto other_workstation = open_second_connection();
  ASSERT_EQ(suppliers(*other_workstation, "备份后"), 1);

  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(end_codes, std::vector<int>{0});
  w.reset();
  EXPECT_FALSE(db().is_open());  // every connection of the program was closed
  const auto next = open_second_connection();
  EXPECT_EQ(suppliers(*next, "备份前"), 1);
  EXPECT_EQ(suppliers(*next, "备份后"), 0);
  EXPECT_EQ(next->scalar("SELECT count(*) FROM 运行信息").toInt(), 0);
  // New rows still get keys of their own.
  const qint64 before_key = next->scalar("SELECT max(供应商ID) FROM 供应商").toLongLong();
  // Rows inserted with their old keys do not advance a PostgreSQL sequence. The restore has to
  // leave key generation beyond the highest restored key, or this insert could collide with an
  // existing row.
  EXPECT_GT(next->insert("INSERT INTO 供应商 (名称) VALUES ('恢复后')"), before_key);

  const QString date_folder = QFileInfo(core::database_path()).path();
  const QStringList kept = QDir(date_folder).entryList({"ljsjk恢复前*.bak"}, QDir::Files);
  ASSERT_EQ(kept, QStringList{"ljsjk恢复前20170311080509.bak"});
  platform::Database before;
  ASSERT_TRUE(open_backup(before, date_folder + "/" + kept[0]));
  EXPECT_EQ(suppliers(before, "备份后"), 1);
}

TEST_F(BackupRestoreTest, AFileThatIsNoDatabaseOfThisProgramIsRefusedAndNothingChanges) {
  auto w = open();
  const QString text_file = folder + "/说明.bak";
  {
    QFile f(text_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Begins with the words of a SQLite header, but a space follows where the real header has a
    // zero byte. The repeats make 6000 bytes, so the file is not refused merely for being tiny.
    f.write(QByteArray("SQLite format 3 but only text\n").repeated(200));
  }
  const QString other_db = folder + "/别的.bak";
  {
    platform::Database other;
    ASSERT_TRUE(other.open_raw(other_db));
    ASSERT_TRUE(other.exec("CREATE TABLE t (x)"));
    // Leaves write-ahead logging off, so the whole database is in the one file and is a valid
    // SQLite database that merely lacks this program's tables.
    ASSERT_TRUE(other.exec("PRAGMA journal_mode=DELETE"));
  }
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  for (const QString& file : {text_file, other_db}) {
    restore(*w, file);
    EXPECT_EQ(desktop->last_message(), "所选文件不是本软件的备份数据，不能恢复！") << file.toStdString();
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  }
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(db(), "留着"), 1);  // the connections stayed open
  EXPECT_EQ(suppliers(w->外部数据库1, "留着"), 1);

  w->编辑框_数据恢复路径->clear();
  w->超级按钮_数据恢复->click();
  EXPECT_EQ(desktop->last_message(), "请选择要恢复的备份数据!");
  // The copy of the current database is made only for a file that has passed the check, so
  // refusals leave none behind.
  EXPECT_TRUE(QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files).isEmpty());
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
}

// A database with the program's tables can still be none of its own: a table that lost its
// columns, a later program's schema, no user to log in with.
TEST_F(BackupRestoreTest, ABackupMissingColumnsOrUsersOrOfALaterVersionIsRefusedAndNothingChanges) {
  const bool server = testing_support::on_postgresql();
  const QString fine = spoiled_backup("完好", [](platform::Database&) { return true; });
  const QStringList spoiled = {
      spoiled_backup("缺列",
                     [](platform::Database& d) {
                       // The table comes back under its own name with two columns, so a check of
                       // table names alone would accept it.
                       return d.exec("DROP TABLE 库存表") && d.exec("CREATE TABLE 库存表 (库存ID INTEGER, 数量 REAL)");
                     }),
      spoiled_backup("新版本",
                     [server](platform::Database& d) {
                       // The schema version is a table row on a server and SQLite's `user_version`
                       // in a file; 999 stands above the program's own.
                       return d.exec(server ? "UPDATE 数据库版本 SET 版本 = 999" : "PRAGMA user_version = 999");
                     }),
      spoiled_backup("无用户", [](platform::Database& d) { return d.exec("DELETE FROM 用户名称及权限"); }),
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  // The unspoiled backup is the control: it shows that the refusals below come from the changes
  // and not from the way `spoiled_backup` builds its files.
  EXPECT_TRUE(core::is_restorable_backup(fine));
  auto w = open();
  for (const QString& file : spoiled) {
    desktop->messages.clear();
    restore(*w, file);
    EXPECT_EQ(desktop->last_message(), "所选文件不是本软件的备份数据，不能恢复！") << file.toStdString();
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  }
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(db(), "留着"), 1);
  EXPECT_EQ(suppliers(w->外部数据库1, "留着"), 1);
  EXPECT_TRUE(QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files).isEmpty());
}

// A backup of an older version lacks the columns added since: it is restorable (opening it adds
// them). The same lack in a backup of today's version is refused.
TEST_F(BackupRestoreTest, ABackupMayLackOnlyTheColumnsOfLaterVersions) {
  const bool server = testing_support::on_postgresql();
  const int since = schema::find_column("试剂信息表", "拼音排序")->since;
  // Returns a second lambda that runs after this one has returned, so `server` and `version` are
  // captured by value.
  const auto without_sort_key = [server](int version) {
    return [server, version](platform::Database& d) {
      // The indexes go first, because SQLite refuses to drop a column that an index still uses.
      return d.exec("DROP INDEX 试剂信息表_拼音排序") && d.exec("DROP INDEX 试剂信息表_停用_拼音排序") &&
             d.exec("ALTER TABLE 试剂信息表 DROP COLUMN 拼音排序") &&
             d.exec(server ? QString("UPDATE 数据库版本 SET 版本 = %1").arg(version)
                           : QString("PRAGMA user_version = %1").arg(version));
    };
  };
  // If the column came with version 12, a backup marked 11 may lack it, but one marked 12 may not.
  // The two calls test exactly that boundary.
  EXPECT_TRUE(core::is_restorable_backup(spoiled_backup("旧版本", without_sort_key(since - 1))));
  EXPECT_FALSE(core::is_restorable_backup(spoiled_backup("缺列新版本", without_sort_key(since))));
}

// A restore killed half-way leaves hidden copies the size of the database; the next restore and
// the next start remove them.
TEST_F(BackupRestoreTest, WhatAnInterruptedRestoreLeftIsRemovedAtTheNextRestoreAndStart) {
  const QString date_folder = QFileInfo(core::database_path()).path();
  const QStringList left = {".ljsjk.db.restore",
                            ".ljsjk.db.restore-journal",
                            ".ljsjk恢复前20170310120000.db.part",
                            ".ljsjk恢复前20170310120000.db.part-journal",
                            ".ljsjk恢复前20170310120000.db.part-wal",
                            ".ljsjk恢复前20170310120000.bak.part"};
  const auto leave = [&] {
    for (const QString& name : left) {
      QFile f(date_folder + "/" + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("part");
    }
  };
  // Names with a leading dot are listed only when QDir::Hidden is given.
  const auto hidden = [&] { return QDir(date_folder).entryList({".*"}, QDir::Files | QDir::Hidden); };
  leave();
  auto w = open();
  // The chosen file does not exist, so the restore is refused, yet the leftovers go: the clean-up
  // does not wait for a valid file.
  restore(*w, folder + "/没有这个文件.bak");
  EXPECT_EQ(desktop->last_message(), "所选文件不是本软件的备份数据，不能恢复！");
  EXPECT_EQ(hidden(), QStringList());

  leave();
  // An ASSERT inside `leave` ends only the lambda and not the test, so the count confirms that all
  // the files are there again.
  ASSERT_EQ(hidden().size(), left.size());
  ASSERT_TRUE(core::prepare_installation().ok);
  EXPECT_EQ(hidden(), QStringList());
  // The live file's name differs from some leftovers only by the dot and the suffix, so the
  // clean-up must not match it. On a server the file need not exist.
  EXPECT_TRUE(QFileInfo::exists(core::database_path()) || testing_support::on_postgresql());

  // A backup killed half-way leaves its part with the log files the copy had then; the next
  // backup removes them all.
  const QString part = folder + "/.5.0版管理员于2017年3月10日9时0分0秒备份.bak.part";
  // The empty suffix is the part itself. Its name carries the day before, so the clean-up cannot
  // go by the name of the backup now being made.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    QFile f(part + suffix);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("part");
  }
  EXPECT_FALSE(back_up(*w).isEmpty());
  EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
