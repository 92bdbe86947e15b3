/*
 * Opens the password change window as a user would and checks its messages and the login password
 * that results. A user is stored and made the session's user before each test; the window is
 * modal, so each test queues a handler that fills and clicks it, then opens it. The handler acts
 * while the open call is still running, and the messages and stored password are checked after it
 * returns.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "admin/password_window.h"
#include "core/login_data.h"
#include "core/permissions.h"
#include "core/session.h"
#include "support/fixture.h"

using namespace admin;

namespace {

class PasswordWindowTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(db().exec("INSERT INTO 用户名称及权限 (ID, 用户, 权限, 权限级别) VALUES (5, '张三', ?, '超级用户')",
                          {QString(33, '1')}));
    // Stored through the program's own function and not in the INSERT, so that
    // login_password_matches can check it in the stored form. The row with ID 5 must exist first.
    ASSERT_TRUE(core::store_user_password(db(), 5, "old").ok());
    core::session().current_user_name = "张三";
    core::session().current_user_id = "5";
  }
};

TEST_F(PasswordWindowTest, TheAdministratorIsSentToTheUsersWindow) {
  core::session().current_user_name = "管理员";
  core::session().current_user_id = "1";
  bool opened = false;
  // Would set the flag if any window were shown; the administrator must get a message alone.
  desktop->modal_handlers.push_back([&](QDialog&) { opened = true; });
  open_password_change_window(nullptr);
  EXPECT_FALSE(opened);
  desktop->modal_handlers.clear();  // it stood ready for a window that must not open
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "你是管理员,请到软件设置中的用户管理中修改密码!");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
}

TEST_F(PasswordWindowTest, ChangesTheLoginPasswordOnlyWithTheRightOldOneAndAMatchingConfirmation) {
  // The order matters, because all cases share one stored password: login_after is "old" up to the
  // last case, which alone changes it to "n1". A successful case placed earlier would break the
  // old password of those after it.
  const struct {
    const char *old_password, *new_password, *confirmation, *message;
    const char* login_after;
  } cases[] = {
      {"wrong", "n1", "n1", "你所输入的原密码不正确,不能进行密码修改操作!", "old"},
      {" old ", "n1", "n1", "你所输入的原密码不正确,不能进行密码修改操作!", "old"},  // as strict as the login
      {"old", "n1", "n1 ", "新密码和确认密码不一样,不能进行密码修改操作!", "old"},
      {"old", "", "", "请输入登陆密码!", "old"},
      {"old", "old", "old", "密码修改成功!", "old"},
      {"old", "n1", "n1", "密码修改成功!", "n1"},
  };
  for (const auto& c : cases) {
    desktop->messages.clear();
    desktop->modal_handlers.push_back([&](QDialog& d) {
      auto& w = dynamic_cast<PasswordWindow&>(d);
      EXPECT_EQ(w.windowTitle(), "密码修改");
      w.编辑框_原密码->setText(c.old_password);
      w.编辑框_新密码->setText(c.new_password);
      w.编辑框_新密码确认->setText(c.confirmation);
      w.按钮_修改密码->click();
      if (QString::fromUtf8(c.message) == "密码修改成功!") {
        // Emptied for the next change: nothing typed is left to be taken as the old password.
        EXPECT_EQ(w.编辑框_原密码->text() + w.编辑框_新密码->text() + w.编辑框_新密码确认->text(), "");
        EXPECT_EQ(w.focusWidget(), w.编辑框_原密码);
      } else {
        EXPECT_EQ(w.编辑框_新密码->text(), c.new_password);  // a refusal keeps the boxes as typed
      }
    });
    open_password_change_window(nullptr);
    ASSERT_EQ(desktop->messages.size(), 1u) << c.message;
    EXPECT_EQ(desktop->messages[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
    // Checked after refusals too, so a message that refuses while the password is changed anyway
    // would fail.
    EXPECT_TRUE(core::login_password_matches(db(), 5, c.login_after)) << c.message;
  }
  EXPECT_TRUE(log_items().isEmpty());
}

}  // namespace
