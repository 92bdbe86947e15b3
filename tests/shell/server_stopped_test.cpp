// The login and the exit while the database server is stopped, on a small cluster of this test's
// own: a login that cannot read its user is not a wrong password, and the keeper can always leave.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "core/installation.h"
#include "core/login_data.h"
#include "core/session.h"
#include "issuing/own_cluster.h"
#include "platform/ini_file.h"
#include "shell/exit_window.h"
#include "shell/login_window.h"
#include "shell/start.h"

using namespace testing_support;

namespace {

// Stored in SetUp for user 1 and typed again by the login test, so both sides must use this one
// value.
const QString kPassword = QStringLiteral("Lab-2017");
const QString kNotLogged = QStringLiteral("本次操作已完成，但软件使用日志无法写入数据库，没有记下这次操作！");

class ServerStoppedTest : public OwnClusterTest {
 protected:
  // Without a PostgreSQL store the skip returns here, before a cluster is started. The settings
  // file is pointed at the cluster before the settings are reloaded and the globals made, so the
  // windows work on the server that the tests stop.
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    // What was committed outlives the server's stop, as on a real server.
    start_cluster("reagent-stopped", {"ALTER SYSTEM SET synchronous_commit = on"});
    ASSERT_TRUE(core::store_user_password(store_, 1, kPassword));
    platform::IniFile ini(core::install_ini_path());
    ini.write("database", "host", cluster_);
    ini.write("database", "name", "postgres");
    core::reload_install_settings();
    core::init_globals();
    shell::set_quit_handler([this](int code) { quit_codes.push_back(code); });
    core::session() = core::Session{};
  }
  void TearDown() override {
    // The handler captured this fixture, so it is taken away before the fixture goes.
    shell::set_quit_handler({});
    core::release_globals();
    OwnClusterTest::TearDown();
  }

  int log_rows() { return store_.scalar("SELECT count(*) FROM 用户操作信息").toInt(); }

  std::vector<int> quit_codes;
};

TEST_F(ServerStoppedTest, ALoginThatCannotReadTheUserSaysSoAndKeepsThePassword) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  // Stopped only after the window was created, so the login click is what meets the dead server.
  stop_server();
  login.编辑框_登陆密码->setText(kPassword);
  desktop->messages.clear();
  login.图形按钮_登陆软件->click();
  expect_read_failure_said(kUnreachable);
  EXPECT_EQ(login.编辑框_登陆密码->text(), kPassword);
  EXPECT_EQ(login.main_window(), nullptr);
  EXPECT_TRUE(login.isVisible());

  // Once the server answers, the same password logs in.
  start_server();
  // The password is not typed again: this login works only if the failed one left it in the field.
  login.图形按钮_登陆软件->click();
  EXPECT_NE(login.main_window(), nullptr) << desktop->last_message().toStdString();
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  EXPECT_EQ(core::session().current_user_id, "1");
}

TEST_F(ServerStoppedTest, TheKeeperCanLeaveWhetherTheServerStoppedBeforeOrWhileTheExitWindowIsOpen) {
  core::session().current_user_name = QStringLiteral("管理员");
  core::session().current_user_id = QStringLiteral("1");
  for (const bool stopped_before : {true, false}) {
    SCOPED_TRACE(stopped_before ? "stopped before" : "stopped while open");
    if (stopped_before) stop_server();
    bool backup_offered = false;
    // Queued before the exit window opens, because open_exit_dialog returns only after the dialog
    // is dealt with. It writes to backup_offered by reference, which the checks below read.
    desktop->modal_handlers.push_back([&](QDialog& dialog) {
      auto& exit = dynamic_cast<shell::ExitWindow&>(dialog);
      // Read before the server is stopped in the second round, so it shows what the window offered
      // when it opened: backup disabled in the first round, enabled in the second.
      backup_offered = exit.图形按钮_备份退出->isEnabled();
      if (!stopped_before) stop_server();
      exit.图形按钮_直接退出->click();
    });
    desktop->messages.clear();
    quit_codes.clear();
    shell::open_exit_dialog();
    EXPECT_EQ(backup_offered, !stopped_before);
    EXPECT_EQ(quit_codes, std::vector<int>{0});
    ASSERT_EQ(desktop->messages.size(), 1u) << desktop->last_message().toStdString();
    EXPECT_EQ(desktop->messages[0].text, kNotLogged);
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
    // The count needs a running server, and so does the next round. Zero rows shows that the exit
    // was not logged after all, as the message said.
    start_server();
    EXPECT_EQ(log_rows(), 0);
  }
}

}  // namespace
