// The login list preselects the user who logged in last on this workstation, whatever the
// list's order; the administrator on a new workstation or when that user is gone.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/combo.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

namespace {

class LoginLastUserTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, "Lab-2017"));
    log_out();
  }
  QString preselected() {
    shell::LoginWindow login;
    EXPECT_TRUE(login.login_window_created());
    return login.组合框_用户名称->currentText();
  }
};

TEST_F(LoginLastUserTest, TheLastUserOfThisWorkstationIsPreselected) {
  add_user("阿明", "超级用户", "a-1");  // first in the list's order
  const int wang = add_user("王五", "超级用户", "w-1");
  EXPECT_EQ(preselected(), "管理员");

  {
    shell::LoginWindow login;
    ASSERT_TRUE(login.login_window_created());
    login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText("王五"));
    QTest::keyClicks(login.编辑框_登陆密码, "w-1");
    login.log_in();
    ASSERT_NE(login.main_window(), nullptr);
  }
  log_out();
  EXPECT_EQ(preselected(), "王五");

  // A wrong password changes nothing.
  {
    shell::LoginWindow login;
    ASSERT_TRUE(login.login_window_created());
    login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText("阿明"));
    QTest::keyClicks(login.编辑框_登陆密码, "wrong");
    login.log_in();
    ASSERT_EQ(login.main_window(), nullptr);
  }
  EXPECT_EQ(preselected(), "王五");

  ASSERT_TRUE(db().exec("DELETE FROM 用户名称及权限 WHERE ID = ?", {wang}));
  EXPECT_EQ(preselected(), "管理员");
}

}  // namespace
