/*
 * Drives the exit dialog through its three buttons and checks what each leaves behind: the quit
 * code, the operation log, the files in the backup folder and the messages shown. Most tests go
 * through leave_by(), which queues a handler and then opens the dialog; the others queue their own
 * handler because they look at the dialog while it stands open. Backups are opened again as
 * databases, so their contents are checked and not just their presence. The last test needs no
 * dialog and covers how a backup's file name is built from the user, the time and a counter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/backup.h"
#include "platform/print_jobs.h"
#include "platform/printers.h"
#include "shell/exit_window.h"
#include "shell/shell_test_fixture.h"
#include "support/recording_printers.h"

using testing_support::ShellFixture;

namespace {
// The name a backup by 管理员 gets at 8:05:09 on 11 March 2017. Tests compare whole file names with
// it, so the fixture's clock has to stand at that second.
const QString kBackupName = QStringLiteral("5.0版管理员于2017年3月11日8时5分9秒备份.bak");
}

class ExitWindowTest : public ShellFixture {
 protected:
  // Runs the exit dialog as the close button does and clicks one of its buttons.
  void leave_by(QPushButton* shell::ExitWindow::*button) {
    // The handler has to be queued before the dialog opens, since open_exit_dialog() returns after
    // the dialog has been dealt with. The member pointer is captured by value and applied to the
    // dialog that actually appears.
    desktop->modal_handlers.push_back([button](QDialog& dialog) {
      auto& exit = dynamic_cast<shell::ExitWindow&>(dialog);
      (exit.*button)->click();
    });
    shell::open_exit_dialog();
  }
  // Hidden files are listed too, so a leftover part file, whose name starts with a dot, makes a
  // comparison fail.
  QStringList backup_files() { return QDir(backup_dir).entryList(QDir::Files | QDir::Hidden); }
  // Gives each log row as category/event in the order of writing, so a test can check the sequence
  // as well as the rows.
  QStringList log_events() {
    QStringList events;
    db().for_each("SELECT 操作类别, 操作事项 FROM 用户操作信息 ORDER BY ID", {},
                  [&](const QVector<QVariant>& row) { events << row[0].toString() + "/" + row[1].toString(); });
    return events;
  }
};

TEST_F(ExitWindowTest, LeavingWithoutBackupLogsTheExitAndEndsTheProgram) {
  leave_by(&shell::ExitWindow::图形按钮_直接退出);
  EXPECT_EQ(quit_codes, std::vector<int>{0});
  EXPECT_EQ(log_events(), QStringList{"登陆退出/退出管理系统"});
  EXPECT_TRUE(backup_files().isEmpty());
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(ExitWindowTest, LeavingWhileAPrintIsFollowedSaysSoAndTheKeeperMayWait) {
  auto& printers = testing_support::install_recording_printers();
  printers.job_state = 5;  // printing
  QObject window;
  platform::follow_job(
      printers.print_page("Office Laser", "[出]20170311-001", {48, 25}, [](QPainter&, const QRectF&) {}), &window,
      [](const platform::PrintOutcome&) {});
  const QString told =
      "还有[1]份打印任务没有打印完成，退出后它们仍可能打印出来，但不会记入操作日志。\r\n\r\n"
      "单击[确定]退出软件；\r\n\r\n单击[取消]返回，等打印完成后再退出！";
  // Both ways out must ask the same question first, and Cancel must stop each of them before
  // anything is logged, copied or ended.
  for (QPushButton* shell::ExitWindow::*button :
       {&shell::ExitWindow::图形按钮_备份退出, &shell::ExitWindow::图形按钮_直接退出}) {
    desktop->message_answers = {platform::kAnswerCancel};
    leave_by(button);
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, told);
    EXPECT_EQ(desktop->messages[0].flags, platform::kOkCancel | platform::kIconQuestion);
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
    // Cleared so that the count of one message in the next round, and in the final exit below,
    // refers to that attempt alone.
    desktop->messages.clear();
    EXPECT_TRUE(quit_codes.empty());
    EXPECT_TRUE(log_events().isEmpty());
    EXPECT_TRUE(backup_files().isEmpty());
  }
  // No Cancel is set for this attempt. The question still appears once, and the exit then goes
  // through with a single log row, although the job is still printing.
  leave_by(&shell::ExitWindow::图形按钮_直接退出);
  EXPECT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(quit_codes, std::vector<int>{0});
  EXPECT_EQ(log_events(), QStringList{"登陆退出/退出管理系统"});
  platform::install_printers(nullptr);
}

TEST_F(ExitWindowTest, LeavingWithBackupCopiesTheLiveDatabaseFirst) {
  // Rows still in the write-ahead log of a running connection belong in the copy.
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('华东试剂')"));
  if (!testing_support::on_postgresql()) {
    // Makes sure that the case is a real one: with a write-ahead log beside the database, copying
    // the main file alone could miss the new row.
    ASSERT_TRUE(QFileInfo::exists(core::database_path() + "-wal"));
  }

  // The backup's window, each time the screen repaints meanwhile.
  QStringList said;
  QTimer look;
  // An interval of zero fires on each turn of the event loop, so the timer sees the backup window
  // if events are processed while the copy is being made.
  look.setInterval(0);
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "数据备份")
        if (const auto* heading = w->findChild<QLabel*>()) said << heading->text();
  });
  look.start();
  leave_by(&shell::ExitWindow::图形按钮_备份退出);
  look.stop();
  EXPECT_FALSE(said.isEmpty());
  // The timer may read the same heading many times. After this one entry is left, unless the
  // window showed some other text in between.
  said.removeDuplicates();
  EXPECT_EQ(said, QStringList{"正在备份软件数据，请稍候……"});
  EXPECT_EQ(quit_codes, std::vector<int>{0});
  ASSERT_EQ(backup_files(), QStringList{kBackupName});  // one self-contained file, nothing beside it
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "软件数据已备份成功!当需要时可以用〖数据恢复〗功能进行恢复!");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
  // The backup is logged before the exit, and both rows are there by the time the program ends.
  EXPECT_EQ(log_events(), (QStringList{"软件设置/客户端备份软件数据", "登陆退出/退出管理系统"}));
  EXPECT_EQ(platform::IniFile(core::settings_ini_path()).read("数据备份目录", "最后备份时间"), "2017年3月11日8时5分9秒");

  platform::Database copy;
  ASSERT_TRUE(open_backup(copy, backup_dir + "/" + kBackupName));
  if (!copy.is_postgresql()) {
    EXPECT_EQ(copy.scalar("PRAGMA integrity_check").toString(), "ok");
  }
  EXPECT_EQ(copy.scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '华东试剂'").toInt(), 1);
  EXPECT_EQ(copy.scalar("SELECT 用户 FROM 用户名称及权限 WHERE ID = 1").toString(), "管理员");
  EXPECT_EQ(copy.scalar("SELECT count(*) FROM 用户操作信息").toInt(), 0);  // copied before the log rows
}

TEST_F(ExitWindowTest, ABackupInTheSameSecondKeepsTheEarlierFileAndTakesACounter) {
  // Takes the name that the dialog's backup would choose, and does so before the new supplier is
  // inserted, so the two files can be told apart by their rows.
  ASSERT_TRUE(core::back_up_database_to(db(), backup_dir + "/" + kBackupName));
  // A part left by a backup that was killed half-way.
  QFile part(backup_dir + "/.5.0版管理员于2017年3月11日8时4分备份.bak.part");
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.close();
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('后来的')"));
  leave_by(&shell::ExitWindow::图形按钮_备份退出);
  const QString second = QStringLiteral("5.0版管理员于2017年3月11日8时5分9秒备份(2).bak");
  // The list holds no part file although hidden files are included, so the new backup cleared away
  // the stale one. The name with (2) comes first because an opening bracket sorts before a dot.
  ASSERT_EQ(backup_files(), (QStringList{second, kBackupName}));
  // The earlier file must still lack the supplier inserted after it (0 rows), which shows that it
  // was not overwritten; the second file has the row (1).
  for (const auto& [file, rows] : {std::pair{kBackupName, 0}, std::pair{second, 1}}) {
    platform::Database copy;
    ASSERT_TRUE(open_backup(copy, backup_dir + "/" + file));
    EXPECT_EQ(copy.scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '后来的'").toInt(), rows) << file.toStdString();
  }
}

TEST_F(ExitWindowTest, AFailedBackupIsReportedAndTheProgramGoesOn) {
  // The backup folder's name is taken by a file.
  QFile blocker(backup_dir);
  // Opening for writing creates the file, which works as long as no folder of that name exists
  // yet.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  // Starts at -1, which is neither Accepted (1) nor Rejected (0), so a handler that never ran
  // cannot pass for a dialog left open. The result is read inside the handler, before the dialog
  // is closed.
  int result = -1;
  desktop->modal_handlers.push_back([&](QDialog& dialog) {
    auto& exit = dynamic_cast<shell::ExitWindow&>(dialog);
    exit.图形按钮_备份退出->click();
    result = exit.result();
  });
  shell::open_exit_dialog();
  EXPECT_EQ(result, QDialog::Rejected);  // the dialog stayed open
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "软件数据数据备份失败，请稍后重试！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
  EXPECT_TRUE(quit_codes.empty());
  EXPECT_TRUE(log_events().isEmpty());
  // The time of the last backup is recorded for a backup that succeeded, so after a failure the
  // entry must still be empty.
  EXPECT_TRUE(platform::IniFile(core::settings_ini_path()).read("数据备份目录", "最后备份时间").isEmpty());
}

TEST_F(ExitWindowTest, ReturnLeavesEverythingAsItWas) {
  leave_by(&shell::ExitWindow::图形按钮_返回);
  EXPECT_TRUE(quit_codes.empty());
  EXPECT_TRUE(log_events().isEmpty());
  EXPECT_TRUE(backup_files().isEmpty());
}

TEST_F(ExitWindowTest, WithoutItsDatabaseTheKeeperCanStillLeaveButNotWithABackup) {
  ASSERT_TRUE(make_database_unreachable());
  // Both flags start as true, the wrong answer, so the checks below fail if the handler never
  // runs.
  bool backup_offered = true;
  bool drawn_as_offered = true;
  desktop->modal_handlers.push_back([&](QDialog& dialog) {
    auto& exit = dynamic_cast<shell::ExitWindow&>(dialog);
    backup_offered = exit.图形按钮_备份退出->isEnabled();
    // Drawn as a button not offered, not as the one that can be pressed.
    const QImage drawn = exit.图形按钮_备份退出->grab().toImage();
    // Enabling the button by hand gives a second picture to compare with. If the two were equal,
    // the keeper could not see that the backup is not offered.
    exit.图形按钮_备份退出->setEnabled(true);
    drawn_as_offered = drawn == exit.图形按钮_备份退出->grab().toImage();
    exit.图形按钮_返回->click();
  });
  shell::open_exit_dialog();
  EXPECT_FALSE(backup_offered);
  EXPECT_FALSE(drawn_as_offered);
  EXPECT_TRUE(quit_codes.empty());
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();

  // Leaving without a backup still works when the exit cannot be logged: the program ends with
  // code 0, and a warning tells of the missing log row.
  leave_by(&shell::ExitWindow::图形按钮_直接退出);
  EXPECT_EQ(quit_codes, std::vector<int>{0});
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "本次操作已完成，但软件使用日志无法写入数据库，没有记下这次操作！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
}

TEST_F(ExitWindowTest, AnExitRowThatWaitedInVainForTheWriteLockIsWrittenOnceItClearsUnderTheWaitCursor) {
  SKIP_ON_POSTGRESQL("SQLite's wait for its write lock");
  testing_support::WriteLockHeldElsewhere lock(db());
  desktop->modal_handlers.push_back([&](QDialog& dialog) {
    auto& exit = dynamic_cast<shell::ExitWindow&>(dialog);
    // The lock watches the dialog's own connection, the one that writes the exit row, so the waits
    // counted below are those of this write.
    lock.watch(exit.外部数据库1);
    exit.图形按钮_直接退出->click();
  });
  shell::open_exit_dialog();
  EXPECT_TRUE(lock.released);
  // One wait ends in vain and a second follows, yet the log holds a single exit row, so trying
  // again neither loses nor doubles it.
  EXPECT_EQ(lock.waits, 2);
  EXPECT_TRUE(lock.wait_cursor_shown);
  // A null override cursor means that the wait cursor was taken back; one left on the stack would
  // stay over the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(quit_codes, std::vector<int>{0});
  EXPECT_EQ(log_events(), QStringList{"登陆退出/退出管理系统"});
}

TEST(BackupFileName, UserNamesCannotLeaveTheFolder) {
  // Zero seconds are left out of the name, so 8:05:00 becomes 8时5分. At midnight, further down, the
  // time is dropped altogether and the date stands alone.
  const QDateTime at(QDate(2017, 3, 11), QTime(8, 5, 0));
  EXPECT_EQ(core::backup_file_path("/data/备份", "管理员", at), "/data/备份/5.0版管理员于2017年3月11日8时5分备份.bak");
  // Each slash becomes an underscore while the dots stay, so ../../etc/x turns into .._.._etc_x, a
  // single file name inside the folder.
  EXPECT_EQ(core::backup_file_path("/data/备份", "../../etc/x", at),
            "/data/备份/5.0版.._.._etc_x于2017年3月11日8时5分备份.bak");
  EXPECT_EQ(core::backup_file_path("/data/备份", "a\\b:c", QDateTime(QDate(2017, 3, 11), QTime(0, 0))),
            "/data/备份/5.0版a_b_c于2017年3月11日备份.bak");
  // Long names are cut so that the name stays within a file name's length.
  const QString long_name = QString(90, QChar(0x8BD5));
  // The character takes three bytes in UTF-8, so 90 of them make 270 bytes, over the limit of 255
  // by themselves. Cut to 32 they take 96, and with the 43 bytes of the fixed parts and the date
  // the name has 139.
  const QString cut = QFileInfo(core::backup_file_path("/data", long_name, at)).fileName();
  EXPECT_EQ(cut, "5.0版" + long_name.left(32) + "于2017年3月11日8时5分备份.bak");
  EXPECT_LE(cut.toUtf8().size(), 255);
  // Plain letters are cut at 32 as well: the limit counts characters, not bytes.
  EXPECT_EQ(QFileInfo(core::backup_file_path("/data", QString(300, 'a'), at)).fileName(),
            "5.0版" + QString(32, 'a') + "于2017年3月11日8时5分备份.bak");
  // A counter of 3 goes in front of the extension; the calls above pass none and get no brackets.
  EXPECT_EQ(core::backup_file_path("/data", "x", at, 3), "/data/5.0版x于2017年3月11日8时5分备份(3).bak");
}
