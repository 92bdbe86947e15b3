/*
 * Logs in through the real login window and checks which warning window comes up with the main
 * window. The fixture seeds an administrator, a department leader and one expired batch; each test
 * then sets the startup switch, logs in and looks for the warning window among the children of the
 * window that opened. The settings menu is tried as well, as the second way to the same window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "platform/cipher.h"
#include "platform/combo.h"
#include "platform/tree.h"
#include <QLabel>
#include "schema/vocabulary.h"
#include "shell/department_main_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "stock/department_warning_window.h"
#include "stock/warning_window.h"

using namespace testing_support;

namespace {

class WarningWiringTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, "admin-pw"));
    add_user("组长", "部门组长", "leader-pw", 7, "生化室");
    // One expired batch, and nothing else to warn about.
    StoreSeed seed(db());
    const qint64 reagent = seed.reagent({.name = "血糖试剂"});
    seed.receive({.reagent = reagent, .expiry = kSeedDay.addDays(-1)});
    log_out();
  }
  void set_switch(const QString& text) {
    // Stored encrypted, not as plain text. The tests call this before log_in, so that the login
    // meets the new value.
    exec_ok(db(), "UPDATE KZXX SET JSCK = ? WHERE ID = 1", {platform::encrypt_text(text, kTestSettingsKey)});
  }
  void log_in(shell::LoginWindow& login, const QString& user, const QString& password) {
    ASSERT_TRUE(login.login_window_created());
    login.show();
    login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText(user));
    login.编辑框_登陆密码->setText(password);
    // The click carries the login through before it returns, so callers ask for the main window
    // right away. A failed ASSERT above leaves only this helper, which is why they check that
    // window for null.
    login.图形按钮_登陆软件->click();
  }
};

TEST_F(WarningWiringTest, TheSwitchDecidesWhetherLoginOpensTheWarningWindow) {
  for (const QString& text : {schema::kStartupWarningOn, schema::kStartupWarningOff}) {
    set_switch(text);
    shell::LoginWindow login;
    log_in(login, "管理员", "admin-pw");
    shell::MainWindow* main = login.main_window();
    ASSERT_NE(main, nullptr);
    auto* warnings = main->findChild<stock::WarningWindow*>();
    if (text == schema::kStartupWarningOn) {
      ASSERT_NE(warnings, nullptr);
      QApplication::processEvents();  // it comes up once the main window is on screen
      EXPECT_TRUE(warnings->isVisible());
      EXPECT_FALSE(warnings->isModal());
      EXPECT_EQ(warnings->树型框_警示信息->item_caption(1), "失效试剂[1]种");
    } else {
      EXPECT_EQ(warnings, nullptr);
      // The settings menu's item opens it modally at any time.
      QString shown;
      // The handler stands in for the user when the dialog is run modally; it only notes the class
      // name, which Qt gives with its namespace.
      desktop->modal_handlers.push_back([&](QDialog& d) { shown = d.metaObject()->className(); });
      main->settings_menu()->findChild<QAction*>("警示窗口")->trigger();
      EXPECT_EQ(shown, "stock::WarningWindow");
    }
    log_out();
  }
}

TEST_F(WarningWiringTest, ADepartmentLeaderWithAnExpiredBatchSeesTheDepartmentWarnings) {
  // Reagent 1 is the one seeded in SetUp and 7 is the leader's department. No price is given,
  // hence the amount of 0.00 below; the expired batch in the main stock is not counted, so the
  // text says 1 and not 2.
  exec_ok(db(), "INSERT INTO 部门库存 (部门ID, 试剂ID, 有效期, 数量) VALUES (7, 1, ?, 1)", {kSeedDay.addDays(-1)});
  set_switch(schema::kStartupWarningOff);  // plays no part here
  shell::LoginWindow login;
  log_in(login, "组长", "leader-pw");
  shell::DepartmentMainWindow* window = login.department_window();
  ASSERT_NE(window, nullptr);
  auto* warnings = window->findChild<stock::DepartmentWarningWindow*>();
  ASSERT_NE(warnings, nullptr);
  QApplication::processEvents();  // it comes up once the department window is on screen
  EXPECT_TRUE(warnings->isVisible());
  EXPECT_EQ(warnings->标签_警示信息提示->text(), "   [生化室]--[已过期试剂]1条，金额合计为：￥0.00。");
  QString shown;
  desktop->modal_handlers.push_back([&](QDialog& d) { shown = d.metaObject()->className(); });
  window->settings_menu()->findChild<QAction*>("警示窗口")->trigger();
  EXPECT_EQ(shown, "stock::DepartmentWarningWindow");
}

}  // namespace
