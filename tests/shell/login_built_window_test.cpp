// The main window's frame is built while the password is checked: a refused password leaves no
// window of it behind, a right one shows that same frame filled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "receiving/inbound_page.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

namespace {

const QString kAdminPassword = QStringLiteral("Lab-2017");

int main_windows() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<shell::MainWindow*>(w)) ++count;
  return count;
}

class LoginBuiltWindowTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, kAdminPassword));
    log_out();
  }
};

TEST_F(LoginBuiltWindowTest, ARefusedPasswordLeavesNoMainWindowAndARightOneShowsOne) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  login.编辑框_登陆密码->setText(QStringLiteral("lab-2017"));
  login.图形按钮_登陆软件->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main_windows(), 0);
  EXPECT_EQ(login.main_window(), nullptr);

  QTest::keyClicks(login.编辑框_登陆密码, kAdminPassword);
  login.图形按钮_登陆软件->click();
  ASSERT_NE(login.main_window(), nullptr);
  EXPECT_EQ(main_windows(), 1);
  EXPECT_TRUE(login.main_window()->isVisible());
  // Its receiving page is the one shown, laid out on the window.
  auto* page = qobject_cast<receiving::InboundPage*>(login.main_window()->高级选择夹_界面->currentWidget());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
}

}  // namespace
