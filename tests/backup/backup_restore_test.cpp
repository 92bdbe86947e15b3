#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "admin/settings_window.h"
#include "backup_fixture.h"
#include "core/backup.h"
#include "core/installation.h"
#include "core/restore_wait.h"
#include "core/session.h"
#include "platform/ini_file.h"
#include "platform/texts.h"
#include "queries/ledger_data.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"
#include "stock/overview_data.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/warning_log.h"
#include "support/store_seed.h"

using admin::SettingsWindow;
using backup_test::BackupRestoreTest;
using backup_test::expect_the_stocked_store;
using backup_test::stock_a_store;

namespace {

const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");

TEST_F(BackupRestoreTest, ABackupGoesIntoTheChosenFolderAndIsRecordedAfterwards) {
  auto w = open();
  EXPECT_EQ(w->标签_最近备份时间->text(), "目前软件没有备份数据!");
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('华东试剂')"));
  const QString file = back_up(*w);
  EXPECT_EQ(QFileInfo(file).fileName(), "5.0版管理员于2017年3月11日8时5分9秒备份.bak");
  EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  EXPECT_EQ(desktop->last_message(), "数据已备份成功!当软件数据出错时,可以用〖数据恢复〗功能进行恢复!");
  EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  const platform::IniFile ini(core::settings_ini_path());
  EXPECT_EQ(ini.read("数据备份目录", "路径"), folder);
  EXPECT_EQ(ini.read("数据备份目录", "最后备份时间"), "2017年3月11日8时5分9秒");
  // The tab says so at once.
  EXPECT_EQ(w->标签_最近备份时间->text(), "最近备份时间:2017年3月11日8时5分9秒");
  EXPECT_EQ(w->标签_上次备份目录->text(), "上次备份目录:" + folder);
  platform::Database copy;
  ASSERT_TRUE(open_backup(copy, file));
  EXPECT_EQ(suppliers(copy, "华东试剂"), 1);

  // Cancelling the chooser takes the default folder and says so.
  w->超级按钮_设置数据备份目录->click();
  EXPECT_EQ(w->编辑框_备份路径->text(), core::default_backup_folder());
  EXPECT_EQ(desktop->last_message(),
            "数据备份路径不合法，系统将使用〖" + core::default_backup_folder() + "〗作为数据备份目录！");
}

TEST_F(BackupRestoreTest, ALongUserNameStillGivesABackup) {
  for (const QString& name : {QString(90, QChar(0x8BD5)), QString(300, 'a')}) {
    core::session().current_user_name = name;
    auto w = open();
    EXPECT_FALSE(back_up(*w).isEmpty());
    EXPECT_EQ(desktop->last_message(), "数据已备份成功!当软件数据出错时,可以用〖数据恢复〗功能进行恢复!");
  }
  EXPECT_EQ(QDir(folder).entryList({"*.bak"}, QDir::Files).size(), 2);
}

TEST_F(BackupRestoreTest, ABackupWithoutAFolderOrRightIsRefused) {
  auto w = open();
  w->编辑框_备份路径->clear();
  w->超级按钮_数据备份->click();
  EXPECT_EQ(desktop->last_message(), "请选择软件数据的备份路径!");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  core::session().current_permission_text = QString(16, '1') + "0";
  w->超级按钮_数据备份->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有数据备份的权限，如果要使用本功能请与管理员联系！");
  core::session().current_permission_text = QString(17, '1') + "0";
  w->超级按钮_数据恢复->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有恢复数据的权限，如果要使用本功能请与管理员联系！");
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
  ASSERT_TRUE(db().exec("INSERT INTO 运行信息 (ID, 内容) VALUES (1, 'x')"));

  // No: nothing happens.
  desktop->message_answers = {platform::kAnswerNo};
  restore(*w, file);
  EXPECT_EQ(w->编辑框_数据恢复路径->text(), file);
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(db(), "备份后"), 1);

  desktop->messages.clear();
  restore(*w, file);
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconQuestion | platform::kYesNo);
  EXPECT_EQ(desktop->messages[1].text, "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(desktop->messages[1].title, kTipAscii);
  EXPECT_EQ(end_codes, std::vector<int>{0});

  // The next start sees the data as backed up, and nothing of a log beside the old file.
  w.reset();
  sqlite3_close(other_program);
  EXPECT_FALSE(db().is_open());  // every connection of the program was closed
  platform::Database next;
  ASSERT_TRUE(next.open(core::database_path()));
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
  EXPECT_GT(next->insert("INSERT INTO 供应商 (名称) VALUES ('恢复后')"), before_key);

  const QString date_folder = QFileInfo(core::database_path()).path();
  const QStringList kept = QDir(date_folder).entryList({"ljsjk恢复前*.bak"}, QDir::Files);
  ASSERT_EQ(kept, QStringList{"ljsjk恢复前20170311080509.bak"});
  platform::Database before;
  ASSERT_TRUE(open_backup(before, date_folder + "/" + kept[0]));
  EXPECT_EQ(suppliers(before, "备份后"), 1);
}

// What the screen shows: the titles of the windows on it and the restore's or backup's window's
// texts and bar.
struct Screen {
  QStringList windows;
  QString heading, step;
  int value = 0, maximum = 0;
};

Screen screen_now() {
  Screen out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    out.windows << w->windowTitle();
    if (w->windowTitle() != "数据恢复" && w->windowTitle() != "数据备份") continue;
    const QList<QLabel*> labels = w->findChildren<QLabel*>();
    if (labels.size() >= 2) {
      out.heading = labels[0]->text();
      out.step = labels[1]->text();
    }
    if (const auto* bar = w->findChild<QProgressBar*>()) {
      out.value = bar->value();
      out.maximum = bar->maximum();
    }
  }
  out.windows.sort();
  return out;
}

// The screen each time the program lets it repaint, and at each message it shows.
struct ScreenWatch {
  explicit ScreenWatch(testing_support::ScriptedDesktop& desktop) {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [this, &desktop] {
      painted.push_back(screen_now());
      messages_when_painted.push_back(desktop.messages.size());
    });
    timer.start();
    desktop.on_message = [this](const testing_support::ShownMessage&) { at_messages.push_back(screen_now()); };
  }
  // The steps the restore window showed, in their order.
  QStringList steps() const {
    QStringList out;
    for (const Screen& s : painted)
      if (!s.step.isEmpty() && (out.isEmpty() || out.back() != s.step)) out << s.step;
    return out;
  }
  QTimer timer;
  std::vector<Screen> painted;
  std::vector<size_t> messages_when_painted;
  std::vector<Screen> at_messages;
};

// A long restore keeps the screen painted: each step in a window of its own with its label and
// bar, the answered question gone, and the window gone again before the outcome is said.
TEST_F(BackupRestoreTest, ARestoreShowsEachStepInItsWindowWhileTheScreenRepaints) {
  const bool server = testing_support::on_postgresql();
  auto w = open();
  const QString whole = back_up(*w);
  ASSERT_FALSE(whole.isEmpty());
  const QString text_file = folder + "/说明.bak";
  {
    QFile f(text_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no backup");
  }
  const QStringList all_steps = server
                                    ? QStringList{"第1步（共3步）：检查备份数据……",
                                                  "第2步（共3步）：保存恢复前的数据……", "第3步（共3步）：恢复数据……"}
                                    : QStringList{"第1步（共4步）：检查备份数据……", "第2步（共4步）：复制备份数据……",
                                                  "第3步（共4步）：保存恢复前的数据……", "第4步（共4步）：恢复数据……"};
  const struct {
    QString file;
    QStringList steps;
    QString outcome;
  } cases[] = {
      {text_file, all_steps.mid(0, 1), "所选文件不是本软件的备份数据，不能恢复！"},
      {whole, all_steps, "数据已恢复成功,请重新启动软件!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome.toStdString());
    desktop->messages.clear();
    ScreenWatch watch(*desktop);
    restore(*w, c.file);
    desktop->on_message = {};
    EXPECT_EQ(watch.steps(), c.steps);
    for (size_t i = 0; i < watch.painted.size(); ++i) {
      EXPECT_EQ(watch.painted[i].windows, QStringList{"数据恢复"});
      EXPECT_EQ(watch.painted[i].heading, "正在用所选备份恢复软件数据，请稍候……");
      EXPECT_EQ(watch.messages_when_painted[i], 1u);  // the question only, answered
    }
    ASSERT_EQ(desktop->messages.size(), 2u);
    EXPECT_EQ(desktop->messages[1].text, c.outcome);
    EXPECT_FALSE(watch.at_messages[1].windows.contains("数据恢复"));
    if (!server && c.steps.size() > 1) {
      // The copies count their pages: the bar fills.
      for (const QString& step : {all_steps[1], all_steps[2]})
        EXPECT_TRUE(std::any_of(watch.painted.begin(), watch.painted.end(), [&](const Screen& s) {
          return s.step == step && s.maximum > 0 && s.value == s.maximum;
        })) << step.toStdString();
    }
  }
  EXPECT_EQ(end_codes, std::vector<int>{0});
}

// A backup keeps the screen painted too: its window says that it runs, an SQLite copy's bar fills
// as its pages are copied, and the window is gone before the outcome is said.
TEST_F(BackupRestoreTest, ABackupShowsItsProgressInAWindowWhileTheScreenRepaints) {
  auto w = open();
  desktop->file_answers.push_back(folder);
  w->超级按钮_设置数据备份目录->click();
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('华东试剂')"));
  desktop->messages.clear();
  ScreenWatch watch(*desktop);
  w->超级按钮_数据备份->click();
  desktop->on_message = {};
  ASSERT_FALSE(watch.painted.empty());
  for (const Screen& s : watch.painted) {
    EXPECT_EQ(s.windows, QStringList{"数据备份"});
    EXPECT_EQ(s.heading, "正在备份软件数据，请稍候……");
    EXPECT_EQ(s.step, "复制软件数据……");
  }
  if (!testing_support::on_postgresql()) {
    EXPECT_TRUE(std::any_of(watch.painted.begin(), watch.painted.end(),
                            [](const Screen& s) { return s.maximum > 0 && s.value == s.maximum; }));
  }
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "数据已备份成功!当软件数据出错时,可以用〖数据恢复〗功能进行恢复!");
  EXPECT_TRUE(watch.at_messages[0].windows.isEmpty());
  const QStringList files = QDir(folder).entryList({"*.bak"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  platform::Database copy;
  ASSERT_TRUE(open_backup(copy, folder + "/" + files[0]));
  EXPECT_EQ(suppliers(copy, "华东试剂"), 1);
}

// A step that fails on its worker or in the server's tool: the window goes, the failure is said,
// and the database stays as it was, the window's connection open on it.
TEST_F(BackupRestoreTest, AStepThatFailsLeavesTheDatabaseAndSaysSo) {
  const bool server = testing_support::on_postgresql();
  auto w = open();
  const QString file = back_up(*w);
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份后')"));
  // Where the step writes is taken by a folder: the staged copy, or the server's dump as it was.
  const QString date_folder = QFileInfo(core::database_path()).path();
  const QString blocked = date_folder + (server ? "/.ljsjk恢复前20170311080509.bak.part" : "/.ljsjk.db.restore");
  ASSERT_TRUE(QDir().mkpath(blocked));
  desktop->messages.clear();
  ScreenWatch watch(*desktop);
  const testing_support::WarningLog log;
  restore(*w, file);
  desktop->on_message = {};
  EXPECT_EQ(watch.steps().size(), 2);
  ASSERT_EQ(desktop->messages.size(), 2u);
  // The server's tool says why, in the log.
  EXPECT_EQ(desktop->messages[1].text, "数据恢复失败!\n恢复没有完成，原因已记入运行日志，请稍后再试一次。");
  if (server) {
    EXPECT_TRUE(log.text().contains("pg_dump: error:")) << log.text().toStdString();
  }
  EXPECT_FALSE(watch.at_messages[1].windows.contains("数据恢复"));
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(w->外部数据库1, "备份后"), 1);
  EXPECT_EQ(suppliers(db(), "备份后"), 1);
}

// The copy of the database as it was is made on the worker thread; when neither the page copy nor
// the file copy can be made there, the restore stops before the live file is touched: no restore
// without the way back.
TEST_F(BackupRestoreTest, ARestoreWhoseCopyOfTheDatabaseAsItWasFailsStopsBeforeTheLiveFile) {
  SKIP_ON_POSTGRESQL("the SQLite file's copy beside it");
  auto w = open();
  const QString file = back_up(*w);
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份后')"));
  w.reset();
  const QString date_folder = QFileInfo(core::database_path()).path();
  const QString kept = date_folder + "/ljsjk恢复前20170311080509.db";
  // As the step begins, both places its copies go are taken.
  bool blocked = false;
  const core::RestoreStatus status =
      core::restore_database_from(file, desktop->now(), {}, nullptr, [&](const core::RestoreStage& stage) {
        if (stage.step != core::RestoreStep::Keep || blocked) return;
        blocked = QDir().mkpath(kept) && QDir().mkpath(date_folder + "/.ljsjk恢复前20170311080509.db.part");
      });
  ASSERT_TRUE(blocked);
  EXPECT_EQ(status, core::RestoreStatus::Failed);
  EXPECT_TRUE(db().is_open());  // the connections are open again
  EXPECT_EQ(suppliers(db(), "备份后"), 1);
  platform::Database live;
  ASSERT_TRUE(live.open(core::database_path()));
  EXPECT_EQ(suppliers(live, "备份后"), 1);
  EXPECT_FALSE(QFileInfo::exists(date_folder + "/.ljsjk.db.restore"));
}

// A window slow to repaint sees the server's tool end meanwhile, while its events are processed:
// the restore still goes as it would without one.
TEST_F(BackupRestoreTest, ARestoreHeardBySlowRepaintsStillRestores) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about the server's tools";
  auto w = open();
  const QString file = back_up(*w);
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('备份后')"));
  w.reset();
  int heard = 0;
  const core::RestoreStatus status =
      core::restore_database_from(file, desktop->now(), {}, nullptr, [&](const core::RestoreStage&) {
        ++heard;
        QThread::msleep(400);
        QCoreApplication::processEvents();
      });
  EXPECT_EQ(status, core::RestoreStatus::Done);
  EXPECT_GT(heard, 0);
  const auto next = open_second_connection();
  EXPECT_EQ(suppliers(*next, "备份后"), 0);
}

// Other workstations can tell that a server restore is making the tables anew (they wait for it
// rather than read through): it holds the restore lock in its transaction, and not after it.
TEST_F(BackupRestoreTest, AServerRestoreIsSeenRunningByOtherWorkstationsUntilItCommits) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "a server database's restore";
  auto w = open();
  const QString file = back_up(*w);
  ASSERT_FALSE(file.isEmpty());
  w.reset();
  std::atomic<bool> restoring = true, seen = false;
  std::thread other_workstation([&] {
    platform::Database other;
    ASSERT_TRUE(other.open_raw(core::database_location()));
    while (restoring) {
      if (other.restore_lock_held()) seen = true;
      QThread::msleep(2);
    }
  });
  const core::RestoreStatus status = core::restore_database_from(file, desktop->now());
  restoring = false;
  other_workstation.join();
  EXPECT_EQ(status, core::RestoreStatus::Done);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(core::server_restore_running());
}

TEST_F(BackupRestoreTest, AFileThatIsNoDatabaseOfThisProgramIsRefusedAndNothingChanges) {
  auto w = open();
  // A backup of this program cut short, or damaged in its middle, is told apart.
  const QString whole = back_up(*w);
  ASSERT_FALSE(whole.isEmpty());
  const QString text_file = folder + "/说明.bak";
  {
    QFile f(text_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("SQLite format 3 but only text\n").repeated(200));
  }
  const QString other_db = folder + "/别的.bak";
  {
    platform::Database other;
    ASSERT_TRUE(other.open_raw(other_db));
    ASSERT_TRUE(other.exec("CREATE TABLE t (x)"));
    ASSERT_TRUE(other.exec("PRAGMA journal_mode=DELETE"));
  }
  QByteArray bytes;
  {
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    bytes = f.readAll();
  }
  const QString cut = folder + "/截断.bak", damaged = folder + "/损坏.bak";
  for (const auto& [file, content] :
       {std::pair{cut, bytes.left(bytes.size() / 2)},
        std::pair{damaged, bytes.left(bytes.size() / 3) + QByteArray(bytes.size() / 3, '\xff') +
                               bytes.mid(2 * (bytes.size() / 3))}}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const struct {
    QString file, said;
  } cases[] = {{text_file, "所选文件不是本软件的备份数据，不能恢复！"},
               {other_db, "所选文件不是本软件的备份数据，不能恢复！"},
               {cut, "备份文件不完整或已损坏，不能恢复！"},
               {damaged, "备份文件不完整或已损坏，不能恢复！"}};
  for (const auto& c : cases) {
    restore(*w, c.file);
    EXPECT_EQ(desktop->last_message(), c.said) << c.file.toStdString();
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  }
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(db(), "留着"), 1);  // the connections stayed open
  EXPECT_EQ(suppliers(w->外部数据库1, "留着"), 1);

  w->编辑框_数据恢复路径->clear();
  w->超级按钮_数据恢复->click();
  EXPECT_EQ(desktop->last_message(), "请选择要恢复的备份数据!");
  EXPECT_TRUE(QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files).isEmpty());
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
}

// A database with the program's tables can still be none of its own: a table that lost its
// columns, no user at all.
TEST_F(BackupRestoreTest, ABackupMissingColumnsOrUsersIsRefusedAndNothingChanges) {
  const QString fine = spoiled_backup("完好", [](platform::Database&) { return true; });
  const QStringList spoiled = {
      spoiled_backup("缺列",
                     [](platform::Database& d) {
                       return d.exec("DROP TABLE 库存表") && d.exec("CREATE TABLE 库存表 (库存ID INTEGER, 数量 REAL)");
                     }),
      spoiled_backup("无用户", [](platform::Database& d) { return d.exec("DELETE FROM 用户名称及权限"); }),
      // Version 25 had the totals its postings kept; no version lacked a base table.
      spoiled_backup("版本25无月计",
                     [](platform::Database& d) {
                       return testing_support::set_schema_version(d, 25) && d.exec("CREATE TABLE 变动总计 (x INTEGER)");
                     }),
      spoiled_backup("版本3缺表",
                     [](platform::Database& d) {
                       return testing_support::set_schema_version(d, 3) && d.exec("DROP TABLE 记录数据表");
                     }),
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  EXPECT_TRUE(core::is_restorable_backup(fine));
  auto w = open();
  for (const QString& file : spoiled) {
    desktop->messages.clear();
    restore(*w, file);
    EXPECT_TRUE(desktop->last_message().startsWith("所选文件不是本软件的备份数据，不能恢复！")) << file.toStdString();
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  }
  EXPECT_TRUE(end_codes.empty());
  EXPECT_EQ(suppliers(db(), "留着"), 1);
  EXPECT_EQ(suppliers(w->外部数据库1, "留着"), 1);
  EXPECT_TRUE(QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files).isEmpty());
}

// The case: a store of this version taken back to version 24, the running totals' tables
// and what keeps them dropped. Its backup is accepted, and restored it is upgraded with totals
// equal to the movements.
TEST_F(BackupRestoreTest, ABackupTakenBackToVersion24IsRestoredAndUpgradedWithItsTotals) {
  const QString triggers = testing_support::movement_triggers(db());
  const QString file = spoiled_backup("版本24", [](platform::Database& d) {
    stock_a_store(d);
    return testing_support::take_totals_back_to(d, 24);
  });
  EXPECT_TRUE(core::is_restorable_backup(file));
  auto w = open();
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(end_codes, std::vector<int>{0});
  w.reset();
  ASSERT_TRUE(core::prepare_installation().ok);
  platform::Database next;
  ASSERT_TRUE(next.open(core::database_location()));
  expect_the_stocked_store(next, triggers);
}

// A backup of this version whose store had lost the triggers that keep the totals (postings made
// meanwhile went uncounted): the next start makes them again and recounts.
TEST_F(BackupRestoreTest, ABackupWithoutTheTotalsTriggersIsRestoredAndCountsAgain) {
  const QString triggers = testing_support::movement_triggers(db());
  const QString file = spoiled_backup("无合计触发器", [](platform::Database& d) {
    const QStringList drops =
        d.is_postgresql()
            ? QStringList{"DROP FUNCTION 试剂变动_计总 CASCADE", "DROP FUNCTION 试剂变动_清空 CASCADE"}
            : QStringList{"DROP TRIGGER 试剂变动_计入", "DROP TRIGGER 试剂变动_计出", "DROP TRIGGER 试剂变动_计改",
                          "DROP TRIGGER 试剂变动_键重", "DROP TRIGGER 试剂变动_改键重"};
    for (const QString& sql : drops)
      if (!d.exec(sql)) return false;
    stock_a_store(d);
    return testing_support::movement_totals_mismatch(d) != "";
  });
  auto w = open();
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  w.reset();
  ASSERT_TRUE(core::prepare_installation().ok);
  platform::Database next;
  ASSERT_TRUE(next.open(core::database_location()));
  expect_the_stocked_store(next, triggers);
}

// A backup of an older version lacks the columns added since: it is restorable (opening it adds
// them). The same lack in a backup of today's version is refused.
TEST_F(BackupRestoreTest, ABackupMayLackOnlyTheColumnsOfLaterVersions) {
  const bool server = testing_support::on_postgresql();
  const int since = schema::find_column("试剂信息表", "拼音排序")->since;
  const auto without_sort_key = [server](int version) {
    return [server, version](platform::Database& d) {
      return d.exec("DROP INDEX 试剂信息表_拼音排序") && d.exec("DROP INDEX 试剂信息表_停用_拼音排序") &&
             d.exec("ALTER TABLE 试剂信息表 DROP COLUMN 拼音排序") &&
             d.exec(server ? QString("UPDATE 数据库版本 SET 版本 = %1").arg(version)
                           : QString("PRAGMA user_version = %1").arg(version));
    };
  };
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
  const auto hidden = [&] { return QDir(date_folder).entryList({".*"}, QDir::Files | QDir::Hidden); };
  leave();
  auto w = open();
  restore(*w, folder + "/没有这个文件.bak");
  EXPECT_EQ(desktop->last_message(), "所选文件不是本软件的备份数据，不能恢复！");
  EXPECT_EQ(hidden(), QStringList());

  leave();
  ASSERT_EQ(hidden().size(), left.size());
  ASSERT_TRUE(core::prepare_installation().ok);
  EXPECT_EQ(hidden(), QStringList());
  EXPECT_TRUE(QFileInfo::exists(core::database_path()) || testing_support::on_postgresql());

  // A backup killed half-way leaves its part with the log files the copy had then; the next
  // backup removes them all.
  const QString part = folder + "/.5.0版管理员于2017年3月10日9时0分0秒备份.bak.part";
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    QFile f(part + suffix);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("part");
  }
  EXPECT_FALSE(back_up(*w).isEmpty());
  EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
