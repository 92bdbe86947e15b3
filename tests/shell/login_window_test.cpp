/*
 * Drives the login window and its first-password dialog through their widgets, then checks the
 * outcome in the database, the session, the messages and the quit codes. Two fixtures divide the
 * cases by whether the administrator already has a password when a test begins. A test that opens
 * the login window calls login_window_created() before using it and goes on to log in only when
 * that returns true. Dialogs, input prompts and messages go through the shared `desktop` object,
 * so a handler or an answer must be queued before the step that needs it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/login_data.h"
#include "core/permissions.h"
#include "platform/combo.h"
#include "platform/password_hash.h"
#include "shell/department_main_window.h"
#include "shell/first_password_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "support/catalogue.h"

using testing_support::ShellFixture;

namespace {
// An empty box, a wrong text and a user without a stored password all get this same sentence, so
// the message does not reveal which case it was.
const QString kWrongPassword = QStringLiteral("登陆密码不正确，不能进入试剂管理系统！");
// The colon is full-width. The password recheck titles its message with an ASCII colon, so this
// constant would not match there.
const QString kNoticeTitle = QStringLiteral("禾檀软件友情提示：");
// The capital L matters: refusal tests type "lab-2017" to show that case counts.
const QString kAdminPassword = QStringLiteral("Lab-2017");
}  // namespace

// Leaves the administrator without a password. A test here that is not about setting one must
// store it before the start, or the start will ask for it.
class FirstStartTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    log_out();
  }
  // Returns the column as stored, so a hash comes back as a hash and has to be checked with
  // verify_password_hash(), not compared with the typed text.
  QString stored_admin_password() {
    return db().scalar(QStringLiteral("SELECT 密码 FROM 用户名称及权限 WHERE ID = 1")).toString();
  }
};

TEST_F(FirstStartTest, AsksTheAdministratorPasswordTwiceBeforeTheUserList) {
  // Set only inside the handler, so it also stays false if the dialog never opens.
  bool focus_in_first_box = false;
  // Queued before the window exists, because the dialog runs modally during the start. The cast is
  // to a reference, so any other dialog type throws instead of being filled in by mistake.
  desktop->modal_handlers.push_back([&](QDialog& dialog) {
    auto& w = dynamic_cast<shell::FirstPasswordWindow&>(dialog);
    w.show();
    QApplication::processEvents();
    focus_in_first_box = w.focusWidget() == w.编辑框_管理员密码;
    // Empty pair, one box empty, a mismatch: each refused and both boxes emptied.
    const std::pair<QString, QString> refused[] = {{"", ""}, {"abc", ""}, {"abc", "abd"}};
    for (const auto& [first, second] : refused) {
      w.编辑框_管理员密码->setText(first);
      w.编辑框_确认密码->setText(second);
      w.按钮_确定->click();
      // Rejected is also the value QDialog starts with, so this shows that the click has not
      // accepted the dialog.
      EXPECT_EQ(w.result(), QDialog::Rejected);
      EXPECT_TRUE(w.编辑框_管理员密码->text().isEmpty());
      EXPECT_TRUE(w.编辑框_确认密码->text().isEmpty());
    }
    w.编辑框_管理员密码->setText(kAdminPassword);
    w.编辑框_确认密码->setText(kAdminPassword);
    QTest::keyClick(w.编辑框_确认密码, Qt::Key_Return);  // Enter in the second box confirms
  });

  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  EXPECT_TRUE(focus_in_first_box);
  // One message for each refused pair and none for the accepted one: the two pairs with an empty
  // box share a text, while abc/abd gets the mismatch text.
  ASSERT_EQ(desktop->messages.size(), 3u);
  EXPECT_EQ(desktop->messages[0].text, "管理员的登陆密码不能为空，请输入两次相同的密码！");
  EXPECT_EQ(desktop->messages[1].text, "管理员的登陆密码不能为空，请输入两次相同的密码！");
  EXPECT_EQ(desktop->messages[2].text, "两次输入的密码不一致，请重新输入！");
  EXPECT_TRUE(platform::verify_password_hash(kAdminPassword, stored_admin_password()));

  ASSERT_EQ(login.组合框_用户名称->count(), 1);
  EXPECT_EQ(login.组合框_用户名称->currentText(), "管理员");
  // The value behind the entry is the user's ID, the same 1 that stored_admin_password() looks up.
  EXPECT_EQ(login.组合框_用户名称->current_value(), 1);
  EXPECT_EQ(login.编辑框_登陆密码->echoMode(), QLineEdit::Password);
  EXPECT_EQ(login.透明标签_显示登陆密码->text(), "版本： 5.0dorid");
  EXPECT_EQ(login.透明标签_网络ID->text(), "服务器端");
}

TEST_F(FirstStartTest, CancellingThePasswordEndsTheStartAndKeepsNoPassword) {
  shell::LoginWindow login;  // no modal handler: the window is closed unanswered
  EXPECT_FALSE(login.login_window_created());
  // Cancelling is not an error: the code is 0, whereas a database that cannot be opened gives 1.
  EXPECT_EQ(login.exit_code(), 0);
  EXPECT_TRUE(stored_admin_password().isEmpty());
  // The user list is not filled until the administrator has a password.
  EXPECT_EQ(login.组合框_用户名称->count(), 0);
}

TEST_F(FirstStartTest, AnEmptyStoredPasswordNeverLetsAnyoneIn) {
  const int id = add_user("王五", "超级用户", QString());  // a row without a password
  ASSERT_TRUE(core::store_user_password(db(), 1, kAdminPassword));
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText("王五"));
  (void)id;
  // Nothing was typed, so the typed and the stored text are both empty. A bare comparison of the
  // two would let this user in.
  login.log_in();
  EXPECT_EQ(desktop->last_message(), kWrongPassword);
  EXPECT_EQ(login.main_window(), nullptr);
}

// A password a restore could not read (kept enciphered with another installation's keys): the
// login says that the administrator must set a new one, whatever is typed.
TEST_F(FirstStartTest, APasswordOfAnotherInstallationSendsTheUserToTheAdministrator) {
  const int id = add_user("王五", "超级用户", QString());
  // Written straight into the column, since the marker has to stand there as it is and not as the
  // hash of a password.
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = ?", {core::kUnreadablePassword, id}));
  ASSERT_TRUE(core::store_user_password(db(), 1, kAdminPassword));
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText("王五"));
  for (const QString& typed : {QStringLiteral("!未能读出"), QStringLiteral("x")}) {
    login.编辑框_登陆密码->setText(typed);
    login.log_in();
    EXPECT_EQ(desktop->last_message(),
              "[王五]的登陆密码是用另一次安装的密钥加密的，本机不能读出，不能进入试剂管理系统！"
              "请管理员在〖用户管理〗中为其重新设置登陆密码。");
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
    EXPECT_EQ(login.main_window(), nullptr);
  }
}

// Stores the administrator's password beforehand, so the start goes on to the user list without
// the first-password dialog.
class LoginTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, kAdminPassword));
    set_unit_name("市第一人民医院检验科");
    log_out();
  }
  // Selects by the shown name, so a test does not depend on the list's order. The user must be
  // added before the start fills the list.
  void choose(shell::LoginWindow& login, const QString& name) {
    login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText(name));
  }
};

TEST_F(LoginTest, WrongPasswordsAreRefusedAndTheBoxEmptied) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  // Other case, a trailing space, nothing and a different text: the input is neither trimmed nor
  // case-folded before the check. Messages are cleared on each pass, so the count of 1 belongs to
  // that attempt alone.
  for (const QString& typed : {QStringLiteral("lab-2017"), QStringLiteral("Lab-2017 "), QString(), QStringLiteral("x")}) {
    desktop->messages.clear();
    login.编辑框_登陆密码->setText(typed);
    login.图形按钮_登陆软件->click();
    ASSERT_EQ(desktop->messages.size(), 1u) << typed.toStdString();
    EXPECT_EQ(desktop->messages[0].text, kWrongPassword);
    EXPECT_EQ(desktop->messages[0].title, kNoticeTitle);
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconError);
    EXPECT_TRUE(login.编辑框_登陆密码->text().isEmpty());
    EXPECT_TRUE(login.isVisible());
  }
  EXPECT_EQ(login.main_window(), nullptr);
  // Refused attempts leave neither a log row nor a user in the session.
  EXPECT_EQ(all_log_rows(), 0);
  EXPECT_TRUE(core::session().current_user_name.isEmpty());
}

TEST_F(LoginTest, RightPasswordOpensTheMainWindowAndLogsTheLogin) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  // Uses key events and Enter, the other way in besides the button clicked in the refusal test.
  QTest::keyClicks(login.编辑框_登陆密码, kAdminPassword);
  QTest::keyClick(login.编辑框_登陆密码, Qt::Key_Return);

  shell::MainWindow* main = login.main_window();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  // The login window is hidden, not destroyed: it still gives access to the main window and brings
  // it back on a second start.
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(main->windowTitle(), "栎蕴5.0旗舰版");
  EXPECT_EQ(main->透明标签_当前用户->text(), " 当前用户：市第一人民医院检验科[管理员]");
  // The box is emptied after a success too, so the password does not linger in the hidden window.
  EXPECT_TRUE(login.编辑框_登陆密码->text().isEmpty());

  const core::Session& s = core::session();
  EXPECT_EQ(s.current_user_name, "管理员");
  EXPECT_EQ(s.current_user_id, "1");
  EXPECT_EQ(s.current_permission_text, QString(33, '1'));
  EXPECT_EQ(s.current_user_level, "超级用户");
  EXPECT_EQ(s.unit_name, "市第一人民医院检验科");
  EXPECT_EQ(s.near_expiry_days, 60);

  EXPECT_EQ(all_log_rows(), 1);
  const platform::ResultSet log = db().query("SELECT 计算机名, 用户名, 操作时间, 操作类别, 操作事项 FROM 用户操作信息");
  EXPECT_EQ(log.text(0, "计算机名"), "LAB-PC");
  EXPECT_EQ(log.text(0, "用户名"), "管理员");
  // An exact time can be expected only because the test environment fixes the clock.
  EXPECT_EQ(log.text(0, "操作时间"), "2017-03-11 08:05:09");
  EXPECT_EQ(log.text(0, "操作类别"), "登陆退出");
  EXPECT_EQ(log.text(0, "操作事项"), "登陆管理系统");
  // The password is nowhere in the log.
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 LIKE ?", {"%" + kAdminPassword + "%"}).toInt(), 0);
}

TEST_F(LoginTest, ASecondStartBringsTheMainWindowBackWithoutChangingItsSize) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  login.编辑框_登陆密码->setText(kAdminPassword);
  login.log_in();
  shell::MainWindow* main = login.main_window();
  ASSERT_NE(main, nullptr);
  const QRect filled = main->geometry();

  login.bring_to_front();  // the window is on screen: it stays as it is
  EXPECT_EQ(core::program_values().main_window_state, "最大化");
  EXPECT_EQ(main->geometry(), filled);
  main->图形按钮_还原->click();  // one click still restores the original size
  EXPECT_EQ(main->size(), QSize(1000, 640));

  main->图形按钮_最小化->click();
  login.bring_to_front();  // from the tray, as "打开软件" does
  EXPECT_FALSE(main->isMinimized());
  EXPECT_TRUE(main->isVisible());
  // The restore click had already left the maximised state, so coming back from minimised returns
  // to the original size and not to the maximised one.
  EXPECT_EQ(core::program_values().main_window_state, "原始");
  EXPECT_FALSE(login.isVisible());
}

TEST_F(LoginTest, PasswordOfAnOlderInstallationIsAcceptedOnceAndReplacedByAHash) {
  const int id = add_user("张三", "超级用户", QString());
  // Puts the older enciphered form directly into the column, because storing it the usual way
  // would produce a hash.
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = ?",
                        {platform::encrypt_text("abc123", testing_support::kTestUserKey), id}));
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  choose(login, "张三");
  login.编辑框_登陆密码->setText("ABC123");
  login.log_in();
  EXPECT_EQ(desktop->last_message(), kWrongPassword);
  // A failed attempt must not convert the stored value: only the right password, known in plain
  // text at that moment, can be turned into a hash.
  EXPECT_FALSE(platform::is_password_hash(db().scalar("SELECT 密码 FROM 用户名称及权限 WHERE ID = ?", {id}).toString()));

  login.编辑框_登陆密码->setText("abc123");
  login.log_in();
  ASSERT_NE(login.main_window(), nullptr);
  const QString stored = db().scalar("SELECT 密码 FROM 用户名称及权限 WHERE ID = ?", {id}).toString();
  EXPECT_TRUE(platform::verify_password_hash("abc123", stored));
  EXPECT_EQ(core::session().current_user_name, "张三");
}

TEST_F(LoginTest, ALevelOtherThanTheTwoIsRefusedAndTheLoginWindowStays) {
  add_user("李四", "普通用户", "pw4");
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  choose(login, "李四");
  // This is the user's right password, so the refusal can only come from the level.
  login.编辑框_登陆密码->setText("pw4");
  login.log_in();
  EXPECT_EQ(desktop->last_message(), "[李四]的权限级别不能登陆试剂管理系统，请与管理员联系！");
  EXPECT_TRUE(login.isVisible());
  EXPECT_EQ(login.main_window(), nullptr);
  EXPECT_EQ(login.department_window(), nullptr);
  EXPECT_EQ(all_log_rows(), 0);
  EXPECT_TRUE(core::session().current_user_name.isEmpty());
}

TEST_F(LoginTest, ChoosingAUserShowsItsLevelOrEmptiesThePassword) {
  add_user("张三", "超级用户", "a");
  add_user("组长", "部门组长", "b");
  add_user("李四", "普通用户", "c");
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  struct Case {
    const char* message;  // empty: no message, the password box emptied
  };
  // The users in pinyin order after 管理员: 李四, 张三, 组长.
  const Case cases[] = {
      {""}, {"[张三]为超级用户，软件将登陆超级用户界面！"}, {"[组长]为部门组长，软件将登陆部门组长界面！"}};
  // The selection carries over from one pass to the next: each Down moves one name further, so the
  // cases must stay in the list's order.
  for (const Case& c : cases) {
    desktop->messages.clear();
    login.编辑框_登陆密码->setText("typed");
    // Puts the caret at the start on purpose. "-2017" ends up as "typed-2017" only if choosing the
    // user moves the caret to the end; otherwise it would read "-2017typed".
    login.编辑框_登陆密码->home(false);
    login.组合框_用户名称->setFocus();
    QTest::keyClick(login.组合框_用户名称, Qt::Key_Down);  // the user picks the next name
    // What the user types next goes on in the password box.
    ASSERT_EQ(login.focusWidget(), login.编辑框_登陆密码);
    QTest::keyClicks(login.focusWidget(), "-2017");
    // An empty string begins with the terminating zero, so this is false for the case without a
    // message.
    if (*c.message) {
      ASSERT_EQ(desktop->messages.size(), 1u);
      EXPECT_EQ(desktop->messages[0].text, QString::fromUtf8(c.message));
      EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
      EXPECT_EQ(login.编辑框_登陆密码->text(), "typed-2017");
    } else {
      EXPECT_TRUE(desktop->messages.empty());
      EXPECT_EQ(login.编辑框_登陆密码->text(), "-2017");
    }
  }
}

TEST_F(LoginTest, StartCountsRunsMakesTheBackupFolderAndReadsTheHelpSwitch) {
  platform::IniFile ini(core::settings_ini_path());
  ini.write("设置", "帮助提醒", "打开");
  {
    shell::LoginWindow login;
    ASSERT_TRUE(login.login_window_created());
    EXPECT_TRUE(login.选择框_使用说明开关->isChecked());
    login.选择框_使用说明开关->click();
    // Read through a fresh IniFile while the window is still open, so the switch must be saved at
    // the click and not on closing.
    EXPECT_EQ(platform::IniFile(core::settings_ini_path()).read("设置", "帮助提醒"), "关闭");
  }
  shell::LoginWindow again;
  ASSERT_TRUE(again.login_window_created());
  EXPECT_FALSE(again.选择框_使用说明开关->isChecked());
  again.选择框_使用说明开关->click();
  platform::IniFile after(core::settings_ini_path());
  EXPECT_EQ(after.read("设置", "帮助提醒"), "打开");
  // Two windows were started in this test, and each start adds one run.
  EXPECT_EQ(after.read("运行次数", "次数"), "2");
  EXPECT_TRUE(QFileInfo(backup_dir).isDir());
}

TEST_F(LoginTest, SettingsRowWithEmptyValuesGivesZeroDaysAndNoNames) {
  // The row stays and only its values are empty. They replace the held settings with 0 and empty
  // names, unlike a missing row, which leaves them alone.
  ASSERT_TRUE(db().exec("UPDATE KZXX SET TXTS = '', DWMC = '', YJDM = '' WHERE ID = 1"));
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  EXPECT_EQ(core::session().near_expiry_days, 0);
  EXPECT_TRUE(core::session().unit_name.isEmpty());
  EXPECT_TRUE(core::session().unit_short_name.isEmpty());
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(LoginTest, SettingsThatCannotBeReadLeaveTheHeldOnes) {
  // Set before the start, so that values surviving it can be told apart from values it read.
  core::session().near_expiry_days = 45;
  core::session().unit_name = "检验科";
  core::session().unit_short_name = "JYK";
  ASSERT_TRUE(db().exec("DELETE FROM KZXX"));
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  EXPECT_EQ(core::session().near_expiry_days, 45);
  EXPECT_EQ(core::session().unit_name, "检验科");
  EXPECT_EQ(core::session().unit_short_name, "JYK");
}

TEST_F(LoginTest, ADatabaseThatCannotBeOpenedEndsTheStart) {
  ASSERT_TRUE(make_database_unreachable());
  shell::LoginWindow login;
  EXPECT_FALSE(login.login_window_created());
  EXPECT_EQ(login.exit_code(), 1);
  EXPECT_EQ(desktop->last_message(), "软件数据库打开失败，软件无法登陆，请稍后重试！");
  EXPECT_TRUE(quit_codes.empty());  // the start returns the code itself
}

TEST_F(LoginTest, MainWindowWithoutAConnectionBringsTheLoginWindowBack) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  // The connection is lost only after the start has succeeded, so the failure comes up at the
  // login itself.
  ASSERT_TRUE(make_database_unreachable());
  login.编辑框_登陆密码->setText(kAdminPassword);
  login.log_in();
  EXPECT_EQ(desktop->last_message(), "软件数据库打开失败，软件无法登陆，请稍后重试！");
  EXPECT_EQ(login.main_window(), nullptr);
  EXPECT_TRUE(login.isVisible());
  // No quit is requested: the login window stays open for another try.
  EXPECT_TRUE(quit_codes.empty());
}

TEST_F(LoginTest, LeavingTheLoginWindowEndsTheProgram) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  QTest::mouseClick(login.透明标签_网络ID, Qt::LeftButton);
  EXPECT_EQ(desktop->last_message(), "你所登陆的为服务器端，无需设置数据库！");
  EXPECT_TRUE(quit_codes.empty());
  login.图形按钮_退出登陆->click();
  // Compares the whole list, so leaving must request the end exactly once, with code 0.
  EXPECT_EQ(quit_codes, std::vector<int>{0});
}

TEST_F(LoginTest, PasswordRecheckAcceptsOnlyTheUsersOwnPassword) {
  // No login window takes part here. The recheck finds the user through the session, so the
  // session is filled by hand.
  core::session().current_user_id = "1";
  core::session().current_user_name = "管理员";
  const QString title = "撤消试剂入库信息身份验证密码输入窗口";
  const QString refusal = "密码不正确,不能撤消试剂入库信息!";

  // No answer is queued, which counts as cancelling the prompt.
  EXPECT_FALSE(core::recheck_login_password(db(), title, refusal));  // cancelled: no message
  EXPECT_TRUE(desktop->messages.empty());
  ASSERT_EQ(desktop->input_prompts.size(), 1u);
  EXPECT_EQ(desktop->input_prompts[0], "请输入你的登陆密码:");

  desktop->input_answers.push_back(QStringLiteral("lab-2017"));
  EXPECT_FALSE(core::recheck_login_password(db(), title, refusal));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, refusal);
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);

  desktop->input_answers.push_back(kAdminPassword);
  EXPECT_TRUE(core::recheck_login_password(db(), title, refusal));
  // Still the one message from the refusal: a right password adds none.
  EXPECT_EQ(desktop->messages.size(), 1u);
}

TEST_F(LoginTest, ALoginRowThatWaitedInVainForTheWriteLockIsWrittenOnceItClears) {
  SKIP_ON_POSTGRESQL("SQLite's wait for its write lock");
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  {
    testing_support::WriteLockHeldElsewhere lock(db());
    // Must be set before log_in(), since the waits to be counted happen inside that call.
    lock.watch(login.外部数据库1);
    login.编辑框_登陆密码->setText(kAdminPassword);
    login.log_in();
    EXPECT_TRUE(lock.released);
    // Two waits and a released lock show that the write was tried again after the first wait
    // failed.
    EXPECT_EQ(lock.waits, 2);
  }
  ASSERT_NE(login.main_window(), nullptr);
  // Exactly one row: the repeated attempt must not log the login twice.
  EXPECT_EQ(log_rows("登陆退出", "登陆管理系统"), 1);
}

// A login row the database refuses is said once, and the login goes on.
TEST_F(LoginTest, ALoginRowTheDatabaseRefusesIsSaidOnceAndTheLoginGoesOn) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  // Set up after the start, so the refusal affects only what the login writes.
  ASSERT_TRUE(testing_support::refuse_inserts(db(), "用户操作信息"));
  desktop->messages.clear();
  login.编辑框_登陆密码->setText(kAdminPassword);
  login.log_in();
  ASSERT_NE(login.main_window(), nullptr);
  ASSERT_EQ(desktop->messages.size(), 1u);
  // Only the fixed opening is compared; the text after the line break is left open.
  EXPECT_TRUE(
      desktop->messages[0].text.startsWith("本次操作已完成，但软件使用日志无法写入数据库，没有记下这次操作！\n"))
      << desktop->messages[0].text.toStdString();
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_EQ(all_log_rows(), 0);
}
