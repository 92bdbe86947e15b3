// A user deleted on another workstation while he is logged in here.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/combo.h"
#include "shell/department_main_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

namespace {

class DeletedUserTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, "admin-pw"));
    log_out();
  }
  void log_in(shell::LoginWindow& login, const QString& name, const QString& password) {
    login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText(name));
    login.编辑框_登陆密码->setText(password);
    login.图形按钮_登陆软件->click();
  }
  QStringList login_names(shell::LoginWindow& login) {
    QStringList names;
    for (int i = 0; i < login.组合框_用户名称->count(); ++i) names << login.组合框_用户名称->item_text(i);
    return names;
  }
};

// pgu is deleted (fixture's connection, another workstation) while he works; his next action that
// needs a right, or a page he turns to, is refused, he is told and he is back at the login, whose
// list no longer has him. Found inside a window's own loop, that window closes first.
TEST_F(DeletedUserTest, TheNextGuardedActionIsRefusedAndTheUserIsBackAtTheLogin) {
  struct Case {
    const char* level;
    std::function<void(shell::LoginWindow&)> act;
  };
  const Case cases[] = {
      {"超级用户",
       [](shell::LoginWindow& login) {
         login.main_window()->settings_menu()->findChild<QAction*>("用户管理")->trigger();
       }},
      {"超级用户",
       [](shell::LoginWindow& login) {
         QDialog owned(login.main_window());
         QTimer::singleShot(0, &owned, [&] { QTest::mouseClick(login.main_window()->标签_试剂出库, Qt::LeftButton); });
         owned.exec();
       }},
      {"部门组长",
       [](shell::LoginWindow& login) { QTest::mouseClick(login.department_window()->标签_库存查询, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const int pgu = add_user("pgu", c.level, "pgu-pw", 7, "生化室");
    shell::LoginWindow login;
    ASSERT_TRUE(login.login_window_created());
    login.show();
    log_in(login, "pgu", "pgu-pw");
    ASSERT_TRUE(login.main_window() || login.department_window());

    ASSERT_TRUE(db().exec("DELETE FROM 用户名称及权限 WHERE ID = ?", {pgu}));
    desktop->messages.clear();
    c.act(login);
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, "你的用户账号〖pgu〗已被删除，请重新登陆！");
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);

    EXPECT_TRUE(QTest::qWaitFor([&] { return login.isVisible(); }));
    EXPECT_EQ(login.main_window(), nullptr);
    EXPECT_EQ(login.department_window(), nullptr);
    EXPECT_TRUE(core::session().current_user_id.isEmpty());
    EXPECT_EQ(login_names(login), QStringList{"管理员"});

    // Another user logs in as usual.
    log_in(login, "管理员", "admin-pw");
    ASSERT_NE(login.main_window(), nullptr);
    EXPECT_EQ(core::session().current_user_name, "管理员");
    desktop->messages.clear();
    QTest::mouseClick(login.main_window()->标签_试剂出库, Qt::LeftButton);
    EXPECT_TRUE(desktop->messages.empty());
    EXPECT_NE(login.main_window(), nullptr);
  }
}

// Rights changed while logged in take effect at the next login; only a deleted row ends the run.
TEST_F(DeletedUserTest, RightsChangedMeanwhileWaitForTheNextLogin) {
  const int pgu = add_user("pgu", "超级用户", "pgu-pw");
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  log_in(login, "pgu", "pgu-pw");
  ASSERT_NE(login.main_window(), nullptr);
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = ?", {QString(33, '0'), pgu}));
  desktop->messages.clear();
  int opened = 0;
  desktop->modal_handlers.push_back([&](QDialog&) { ++opened; });
  login.main_window()->settings_menu()->findChild<QAction*>("供应商设置")->trigger();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(desktop->messages.empty());
  EXPECT_NE(login.main_window(), nullptr);
}

}  // namespace
