// The two writes that grant rights (the users window's, the restore) go by the acting user's row
// as stored when they write, not by the rights read at his login.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "admin/settings_window.h"
#include "admin/users_window.h"
#include "core/backup.h"
#include "core/session.h"
#include "platform/grid.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace {

// Each test opens a window, changes pgu's stored row by SQL behind its back, then clicks the
// window's buttons and expects exactly one message and untouched data. The cases come from
// changes(), which pairs each SQL statement with the message it should bring. The fixture keeps
// pgu's row number in step with the session, because deleting pgu and seeding the user again can
// give a new number.
class ActingUserRightTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    pgu = int(testing_support::StoreSeed(db()).user({.name = "pgu", .password = "pgu-pw"}));
    other =
        int(testing_support::StoreSeed(db()).user({.name = "张三", .password = "pw", .permissions = QString(33, '0')}));
    core::session().current_user_name = "pgu";
    core::session().current_user_id = QString::number(pgu);
  }
  // What the other workstation did to pgu's row meanwhile.
  struct Change {
    const char* what;
    QString sql;
    // Empty when the refusal text depends on the window; the test then supplies its own.
    QString message;
  };
  // Position counts from 1, so changes(20) clears index 19 of 33 ones. Deletion comes first, so a
  // test must seed pgu again before the second statement has a row to update.
  std::vector<Change> changes(int position) {
    QString taken(33, '1');
    taken[position - 1] = '0';
    return {{"deleted", "DELETE FROM 用户名称及权限 WHERE ID = ?", "你的用户账号〖pgu〗已被删除，请重新登陆！"},
            {"right taken", "UPDATE 用户名称及权限 SET 权限 = '" + taken + "' WHERE ID = ?", {}}};
  }
  // Fixed ordering makes two snapshots comparable as plain text. The log is included so that a
  // refused write which still left an entry would show up.
  QString users_and_log() {
    QStringList out;
    for (const char* sql : {"SELECT ID, 用户, 密码, 权限, 权限级别 FROM 用户名称及权限 ORDER BY ID",
                            "SELECT 操作事项 FROM 用户操作信息 ORDER BY 1"})
      db().for_each(sql, {}, [&](const QVector<QVariant>& row) {
        QStringList texts;
        for (const QVariant& v : row) texts << v.toString();
        out << texts.join('|');
      });
    return out.join('\n');
  }
  int pgu = 0;
  int other = 0;
};

TEST_F(ActingUserRightTest, TheUsersWindowWritesNothingOnceTheActingUserIsDeletedOrLosesTheRight) {
  const QString refusal = "用户〖pgu〗目前没有用户管理的权限，如果要使用本功能请与管理员联系！";
  const std::pair<const char*, std::function<void(admin::UserWindow&)>> writes[] = {
      {"add",
       [](admin::UserWindow& w) {
         // This click comes before the boxes are filled and the last one submits them. Only one
         // message is allowed over both, so this one must stay silent.
         w.超级按钮_新增用户->click();
         w.编辑框_用户名称->setText("ghost");
         w.编辑框_用户密码->setText("ghost-pw");
         w.选择框_权限->setChecked(true);
         w.select_all_permissions();
         w.超级按钮_新增用户->click();
       }},
      {"modify",
       [this](admin::UserWindow& w) {
         // Row 0 is the header; column 4 holds the user's ID.
         for (int row = 1; row < w.高级表格_用户列表->row_count(); ++row)
           if (w.高级表格_用户列表->cell_text(row, 4).toInt() == other) w.高级表格_用户列表->select_cell(row, 0);
         // A failure here leaves only the lambda, not the whole test.
         ASSERT_EQ(w.编辑框_用户名称->text(), "张三");
         w.选择框_权限->setChecked(true);
         w.select_all_permissions();
         w.超级按钮_修改信息->click();
       }},
  };
  for (const auto& [write, act] : writes) {
    for (const Change& change : changes(20)) {
      SCOPED_TRACE(std::string(write) + ", " + change.what);
      // The session copy keeps every right, so a refusal can only come from the stored row.
      core::session().current_permission_text = QString(33, '1');
      // Gives back the right that an earlier pass took, before the window opens.
      ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = ?", {QString(33, '1'), pgu}));
      admin::UserWindow w;
      ASSERT_TRUE(w.connected());
      ASSERT_TRUE(db().exec(change.sql, {pgu}));
      // Taken after the change, so that only the window's own writes could make a difference.
      const QString before = users_and_log();
      desktop->messages.clear();
      act(w);
      ASSERT_EQ(desktop->messages.size(), 1u);
      EXPECT_EQ(desktop->messages[0].text, change.message.isEmpty() ? refusal : change.message);
      EXPECT_EQ(users_and_log(), before);
      if (QString(change.what) == "deleted")
        pgu = int(testing_support::StoreSeed(db()).user({.name = "pgu", .password = "pgu-pw"}));
      core::session().current_user_id = QString::number(pgu);
    }
  }
}

TEST_F(ActingUserRightTest, TheRestoreIsRefusedOnceTheActingUserIsDeletedOrLosesTheRight) {
  const QString backup_folder = run_dir() + "/选定的备份";
  ASSERT_TRUE(QDir().mkpath(backup_folder));
  const QString backup = core::back_up_database(db(), backup_folder, "pgu", desktop->clock);
  ASSERT_FALSE(backup.isEmpty());
  // Added after the backup, so a restore that went ahead would drop the count below from 1 to 0.
  testing_support::StoreSeed(db()).supplier("备份后的供应商");
  for (const Change& change : changes(18)) {
    SCOPED_TRACE(change.what);
    std::vector<int> ended;
    admin::SettingsWindow w(nullptr, 2, 0, admin::SettingsPorts{{}, [&](int code) { ended.push_back(code); }});
    ASSERT_TRUE(db().exec(change.sql, {pgu}));
    desktop->messages.clear();
    // Queued before the click that asks for a file.
    desktop->file_answers.push_back(backup);
    w.超级按钮_选择数据恢复文件->click();
    w.超级按钮_数据恢复->click();
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, change.message.isEmpty()
                                             ? "用户〖pgu〗目前没有恢复数据的权限，如果要使用本功能请与管理员联系！"
                                             : change.message);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '备份后的供应商'").toInt(), 1);
    if (QString(change.what) == "deleted") {
      pgu = int(testing_support::StoreSeed(db()).user({.name = "pgu", .password = "pgu-pw"}));
      core::session().current_user_id = QString::number(pgu);
    }
  }
}

}  // namespace
