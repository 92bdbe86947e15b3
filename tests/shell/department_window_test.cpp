/*
 * Logs a department leader in through the real login window and checks which window, session and
 * log rows result. The fixture stores an administrator password, adds the leader and logs out, so
 * each test starts at the login. One test then clicks through the pages, the settings menu and the
 * labels and leaves by the exit dialog. The other cuts off the database before the login and
 * expects the program to end. Modal dialogs are answered by handlers queued on the fixture's
 * desktop before the click that opens them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "shell/exit_window.h"
#include "shell/login_window.h"
#include "shell/shell_test_fixture.h"
#include "shell/department_main_window.h"
#include "platform/combo.h"

using testing_support::ShellFixture;

class DepartmentWindowTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, "admin-pw"));
    // The 7 and 生化室 given here are the department number and name that the session must hold after
    // the login, and that the user label shows before the user's name.
    add_user("组长", "部门组长", "leader-pw", 7, "生化室");
    log_out();
  }
};

TEST_F(DepartmentWindowTest, ADepartmentLeaderGetsTheDepartmentWindowAndLeavesThroughTheExitDialog) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText("组长"));
  login.编辑框_登陆密码->setText("leader-pw");
  login.图形按钮_登陆软件->click();

  // A department leader gets no main window: the login offers two accessors, and this user must
  // leave the first one null.
  EXPECT_EQ(login.main_window(), nullptr);
  shell::DepartmentMainWindow* window = login.department_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(core::session().current_department_id, 7);
  EXPECT_EQ(core::session().current_department_name, "生化室");
  EXPECT_EQ(window->透明标签_用户信息->text(), "  当前用户：[生化室--组长]");
  EXPECT_EQ(window->windowTitle(), "禾檀栎蕴");
  EXPECT_EQ(window->高级选择夹_界面->currentIndex(), 0);
  EXPECT_TRUE(window->标签_申领入库->property("selected").toBool());
  EXPECT_EQ(log_rows("登陆退出", "登陆管理系统"), 1);

  // The window opens on page 0, so 申领入库 comes last in the list. Clicked first, it would pass even
  // if the click did nothing.
  const std::pair<QLabel*, int> pages[] = {{window->标签_耗损出库, 1}, {window->标签_库存查询, 2},
                                           {window->标签_采购订单, 3}, {window->标签_温度记录, 4},
                                           {window->标签_申领入库, 0}};
  for (const auto& [label, tab] : pages) {
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(window->高级选择夹_界面->currentIndex(), tab);
    EXPECT_TRUE(label->property("selected").toBool());
  }
  QTest::mouseClick(window->标签_软件设置, Qt::LeftButton);
  EXPECT_TRUE(window->settings_menu()->isVisible());
  window->settings_menu()->hide();

  // The version information: from the menu and from the date label.
  QStringList shown;
  // One handler is queued for each dialog expected, here two, because the same window is opened
  // once from the menu and once from the label.
  for (int i = 0; i < 2; ++i)
    desktop->modal_handlers.push_back([&](QDialog& d) { shown << d.metaObject()->className(); });
  window->settings_menu()->findChild<QAction*>("版本信息")->trigger();
  QTest::mouseClick(window->透明标签_时间提示, Qt::LeftButton);
  EXPECT_EQ(shown, (QStringList{"admin::VersionInfoWindow", "admin::VersionInfoWindow"}));
  // The user label changes the password.
  desktop->modal_handlers.push_back([&](QDialog& d) { shown << d.metaObject()->className(); });
  QTest::mouseClick(window->透明标签_用户信息, Qt::LeftButton);
  // value(2) yields an empty string when no third dialog was shown, so a missing password window
  // fails the comparison instead of reading past the end of the list.
  EXPECT_EQ(shown.value(2), "admin::PasswordWindow");

  desktop->modal_handlers.push_back(
      [](QDialog& dialog) { dynamic_cast<shell::ExitWindow&>(dialog).图形按钮_直接退出->click(); });
  window->图形按钮_关闭->click();
  EXPECT_EQ(quit_codes, std::vector<int>{0});
  EXPECT_EQ(log_rows("登陆退出", "退出管理系统"), 1);
}

TEST_F(DepartmentWindowTest, WithoutAConnectionTheProgramEnds) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  // The database goes away after the login window was created, so the failure falls into log_in()
  // and not into the window's own start.
  ASSERT_TRUE(make_database_unreachable());
  login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText("组长"));
  login.编辑框_登陆密码->setText("leader-pw");
  login.log_in();
  EXPECT_EQ(login.department_window(), nullptr);
  EXPECT_EQ(desktop->last_message(), "软件数据库打开失败，软件无法登陆，请稍后重试！");
  // The program ends rather than staying on without a window.
  EXPECT_FALSE(login.isVisible());
  // A failed start ends with code 1, where leaving through the exit dialog gives 0.
  EXPECT_EQ(quit_codes, std::vector<int>{1});
}
