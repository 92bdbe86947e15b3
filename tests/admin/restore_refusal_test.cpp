/*
 * Restores prepared backups through the settings window and checks which are refused and that a
 * refusal leaves the current store alone. Each backup is made from a separate new database that a
 * test alters first; the window is then given the file and its restore button clicked. Results are
 * read from the messages, from the end codes the window reports and from the copies kept beside
 * the database. A server-only test calls the restore directly and watches from a second thread for
 * the copy to appear.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <thread>

#include "admin/settings_window.h"
#include "core/backup.h"
#include "core/installation.h"
#include "platform/password_hash.h"
#include "schema/schema.h"
#include "support/fixture.h"

using admin::SettingsWindow;

namespace {

const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");
const QString kNobodyLogsIn = QStringLiteral(
    "所选备份中没有能登陆试剂管理系统的用户（权限级别为超级用户或部门组长、设有登陆密码的用户，或管理员），"
    "恢复后谁也不能登陆，不能恢复！");

class RestoreRefusalTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    folder = run_dir() + "/备份";
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  // Opens on tab 2. A restore that succeeds asks the program to end through the port, which is
  // recorded in ends instead of closing the test.
  std::unique_ptr<SettingsWindow> open() {
    return std::make_unique<SettingsWindow>(nullptr, 2, 0,
                                            admin::SettingsPorts{{}, [this](int code) { ends.push_back(code); }});
  }
  // A backup of a new store of this program that `change` altered first.
  QString backup_after(const QString& name, const std::function<bool(platform::Database&)>& change) {
    // A separate database at the latest version, so the change spoils only the backup and never
    // the store under test.
    const auto other = new_database_at_version(schema::latest_version(), name);
    EXPECT_TRUE(change(*other)) << name.toStdString() << ": " << other->last_error().toStdString();
    const QString file = folder + "/" + name + ".bak";
    EXPECT_TRUE(core::back_up_database_to(*other, file));
    return file;
  }
  // The answer must be queued before the first click, which asks for the file. Messages are
  // cleared between the clicks, so what remains comes from the restore itself.
  void restore(SettingsWindow& w, const QString& file) {
    desktop->file_answers.push_back(file);
    w.超级按钮_选择数据恢复文件->click();
    desktop->messages.clear();
    w.超级按钮_数据恢复->click();
  }
  // Copies made before a restore lie in the database's own folder and are known by their prefix.
  QStringList kept_copies() const {
    return QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files);
  }
  QString folder;
  std::vector<int> ends;
};

// Backups after which nobody could log in, and one of a later version, are refused with the
// reason and nothing changes; a backup with one way in is taken.
TEST_F(RestoreRefusalTest, ABackupNobodyCouldLogInWithOrOfALaterVersionIsRefusedWithTheReason) {
  const bool server = testing_support::on_postgresql();
  const int later = schema::latest_version() + 3;
  const QString hash = platform::hash_password("ls-2017");
  const struct {
    const char* name;
    std::function<bool(platform::Database&)> change;
    QString said;
  } cases[] = {
      {"无权限级别",
       [&](platform::Database& d) {
         // Everyone is given a password before the levels are emptied, so the missing level is the
         // only reason nobody can log in.
         return d.exec("UPDATE 用户名称及权限 SET 密码 = ?", {hash}) &&
                d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码) VALUES (2, '李四', ?)", {hash}) &&
                d.exec("UPDATE 用户名称及权限 SET 权限级别 = NULL");
       },
       kNobodyLogsIn},
      {"无管理员无密码",
       [](platform::Database& d) {
         // Covers both forms of a missing password, NULL and empty text, at two levels that could
         // otherwise log in. The administrator is deleted because that user would be a way in.
         return d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (2, '李四', NULL, '超级用户')") &&
                d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (3, '王五', '', '部门组长')") &&
                d.exec("DELETE FROM 用户名称及权限 WHERE ID = 1");
       },
       kNobodyLogsIn},
      {"新版本",
       [&](platform::Database& d) {
         return d.exec(server ? QString("UPDATE 数据库版本 SET 版本 = %1").arg(later)
                              : QString("PRAGMA user_version = %1").arg(later));
       },
       QStringLiteral("所选文件是较新版本的本软件的备份数据（数据库版本%1，本软件只能恢复版本%2及以前的备份），"
                      "不能恢复！请将本软件更新到最新版本后再恢复。")
           .arg(later)
           .arg(schema::latest_version())},
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  auto w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restore(*w, backup_after(QString::fromUtf8(c.name), c.change));
    EXPECT_EQ(desktop->last_message(), c.said);
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  }
  // After all three refusals: no request to end, the marked supplier still there, and no copy
  // made, so the checks come before any change.
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '留着'").toInt(), 1);
  EXPECT_TRUE(kept_copies().isEmpty());

  // Without the administrator, a department leader with a password is a way in.
  restore(*w, backup_after("组长可登陆", [&](platform::Database& d) {
    return d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (2, '李四', ?, '部门组长')", {hash}) &&
           d.exec("DELETE FROM 用户名称及权限 WHERE ID = 1");
  }));
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(ends, std::vector<int>{0});
}

// The copy of the server database made before a restore bears its name only once it is whole:
// a kill during the dump leaves no cut file that looks like a backup.
TEST_F(RestoreRefusalTest, TheServerCopyBeforeARestoreTakesItsNameOnlyWhenWhole) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const QString file = folder + "/完好.bak";
  ASSERT_TRUE(core::back_up_database_to(db(), file));
  // The stamp in this name must agree with desktop->now(), which is passed to the restore below.
  const QString kept = QFileInfo(core::database_path()).path() + "/ljsjk恢复前20170311080509.bak";
  std::atomic<bool> done = false;
  qint64 first_seen = -1;
  // Polls until the name first appears and notes the size at that moment. A copy written under its
  // final name would be seen smaller than it ends up.
  std::thread watch([&] {
    while (!done && first_seen < 0)
      if (const QFileInfo seen(kept); seen.exists()) first_seen = seen.size();
  });
  const core::RestoreStatus status = core::restore_database_from(file, desktop->now());
  // Ends the polling even if the copy never appeared. The join comes before the assertion, because
  // leaving the test with a running thread would terminate the program, and before first_seen is
  // read, because it is not atomic.
  done = true;
  watch.join();
  ASSERT_EQ(status, core::RestoreStatus::Done);
  EXPECT_EQ(first_seen, QFileInfo(kept).size());
  // Rules out that the name was never seen (-1) or was seen on an empty file.
  EXPECT_GT(first_seen, 0);
}

}  // namespace
