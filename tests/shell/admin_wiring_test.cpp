// The administration windows as the main window, the login window and the receiving page open them.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "admin/database_upgrade_window.h"
#include "admin/settings_window.h"
#include "core/backup.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

namespace {

// Drives the administration dialogs from the windows that open them and checks what comes back to
// the opener. A handler queued in modal_handlers stands in for the user: it runs while the dialog
// is open, inside the call that opened it, so it must be queued before that call.
class AdminWiringTest : public ShellFixture {};

TEST_F(AdminWiringTest, SoftwareOptionsSavesTheUnitNameIntoTheStatusLineAndARestoreEndsTheProgram) {
  core::session().current_user_name = "管理员";
  auto window = std::make_unique<shell::MainWindow>();
  ASSERT_TRUE(window->main_window_created());
  // The backup is made first because the second dialog needs its path for the restore.
  const QString backup = core::back_up_database(db(), backup_dir, "管理员", desktop->clock);
  ASSERT_FALSE(backup.isEmpty());

  // Starts at -1, which is no tab index, so the later check for 0 also fails if the handler never
  // ran.
  int tab = -1;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& settings = dynamic_cast<admin::SettingsWindow&>(d);
    tab = settings.高级选择夹1->currentIndex();
    settings.编辑框_单位名称->setText("市第二人民医院");
    settings.按钮_保存单位名称->click();
  });
  window->settings_menu()->findChild<QAction*>("软件选项")->trigger();
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(window->透明标签_当前用户->text(), " 当前用户：市第二人民医院[管理员]");

  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& settings = dynamic_cast<admin::SettingsWindow&>(d);
    settings.编辑框_数据恢复路径->setText(backup);
    settings.超级按钮_数据恢复->click();
  });
  window->settings_menu()->findChild<QAction*>("软件选项")->trigger();
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  // The restore asks to quit exactly once, with code 0; the fixture records the request.
  EXPECT_EQ(quit_codes, std::vector<int>{0});
}

TEST_F(AdminWiringTest, TheAccessCodeTypedAsPasswordOpensTheUpgradePageAndEmptiesTheBox) {
  ASSERT_TRUE(core::store_user_password(db(), 1, "Lab-2017"));
  log_out();
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  int opened_on = -1;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    opened_on = dynamic_cast<admin::DatabaseUpgradeWindow&>(d).高级选择夹1->currentIndex();
  });
  login.编辑框_登陆密码->setText("50823617");
  // Still -1: the text one character short opens no dialog.
  EXPECT_EQ(opened_on, -1);
  login.编辑框_登陆密码->setText("508236174");
  EXPECT_EQ(opened_on, 0);
  EXPECT_TRUE(login.编辑框_登陆密码->text().isEmpty());
}

}  // namespace
