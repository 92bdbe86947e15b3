// A workstation that starts or logs in while another one restores the server database says so
// and goes on once the restore has committed, reading what it restored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include "core/restore_wait.h"
#include "platform/combo.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/restore_holder.h"
#include "shell/shell_test_fixture.h"
#include "shell/single_instance.h"
#include "shell/start.h"
#include "shell/start_fixture.h"

namespace {

const QString kAdminPassword = QStringLiteral("Lab-2017");
const QString kRestoredName = QStringLiteral("恢复后的管理员");

// Another workstation's restore as the others see it: one transaction holds the restore lock and
// every table of the program, renames the administrator and drops the totals' triggers (as a
// backup without them leaves the tables). It commits once the waiting window has been on the
// screen for a second, or after half a minute, so that a test never hangs; a window gone before the
// commit did not wait.
class RestoreElsewhere {
 public:
  explicit RestoreElsewhere(platform::Database& holder) : holder_(holder) {
    testing_support::hold_as_a_restore(holder_);
    EXPECT_TRUE(holder_.exec(QStringLiteral("UPDATE 用户名称及权限 SET 用户 = ? WHERE ID = 1"), {kRestoredName}));
    EXPECT_TRUE(holder_.exec(QStringLiteral("DROP FUNCTION 试剂变动_计总 CASCADE")));
    since_.start();
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }
  ~RestoreElsewhere() {
    if (!committed) holder_.rollback();
  }

  QString heading, step;  // what the waiting window said
  bool committed = false;
  bool gone_before_commit = false;

 private:
  void look() {
    if (committed) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->objectName() != QStringLiteral("RestoreWaitWindow")) continue;
      const QList<QLabel*> labels = w->findChildren<QLabel*>();
      if (labels.size() >= 2) {
        heading = labels[0]->text();
        step = labels[1]->text();
        if (!shown_.isValid()) shown_.start();
      }
      if (!watched_.contains(w)) {
        watched_.insert(w);
        QObject::connect(w, &QObject::destroyed, &timer_, [this] { gone_before_commit |= !committed; });
      }
    }
    if ((shown_.isValid() && shown_.elapsed() >= 1000) || since_.elapsed() > 30000) committed = holder_.commit();
  }
  platform::Database& holder_;
  QTimer timer_;
  QElapsedTimer since_, shown_;
  QSet<QWidget*> watched_;
};

void expect_waited_with_word(const RestoreElsewhere& restore) {
  EXPECT_EQ(restore.heading, "数据库正在恢复数据，请稍候……");
  EXPECT_EQ(restore.step, "另一台计算机正在用备份恢复软件数据，恢复结束后软件即继续。");
  EXPECT_TRUE(restore.committed);
  EXPECT_FALSE(restore.gone_before_commit);
}

bool no_wait_window_left() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QStringLiteral("RestoreWaitWindow")) return false;
  return true;
}

class StartDuringRestoreTest : public testing_support::StartFixture {};

// The start's checks run once the restore has ended: they find what it left (triggers missing)
// and put it right, instead of reading the tables as they were or giving up on their locks.
TEST_F(StartDuringRestoreTest, TheStartSaysARestoreRunsAndChecksWhatItRestoredOnceItEnds) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "a server database's restore";
  shell::SingleInstance instance(run_dir());
  ASSERT_TRUE(instance.acquire());
  const auto other = open_second_connection();
  core::StartCheck check;
  {
    RestoreElsewhere restore(*other);
    check = shell::prepare_start(instance);
    expect_waited_with_word(restore);
  }
  EXPECT_TRUE(check.ok) << check.message.toStdString();
  EXPECT_EQ(check.notice, "");
  EXPECT_TRUE(schema::totals_triggers_intact(db()));
  EXPECT_TRUE(no_wait_window_left());
  EXPECT_TRUE(desktop->messages.empty());
}

class LoginDuringRestoreTest : public testing_support::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    if (!testing_support::on_postgresql()) GTEST_SKIP() << "a server database's restore";
    ASSERT_TRUE(core::store_user_password(db(), 1, kAdminPassword));
    log_out();
    other = open_second_connection();
  }
  std::unique_ptr<platform::Database> other;
};

// A login window opened meanwhile lists the restored users, not an empty list.
TEST_F(LoginDuringRestoreTest, TheLoginWindowSaysARestoreRunsAndListsTheRestoredUsers) {
  shell::LoginWindow login;
  {
    RestoreElsewhere restore(*other);
    ASSERT_TRUE(login.login_window_created());
    expect_waited_with_word(restore);
  }
  EXPECT_EQ(login.组合框_用户名称->currentText(), kRestoredName);
  EXPECT_TRUE(no_wait_window_left());
  EXPECT_TRUE(desktop->messages.empty());
}

// A login window already open: the login waits for the restore, reads the user list again and
// logs in the chosen user as restored.
TEST_F(LoginDuringRestoreTest, ALoginWhileARestoreRunsWaitsAndGoesOnOnceItEnds) {
  shell::LoginWindow login;
  ASSERT_TRUE(login.login_window_created());
  login.show();
  ASSERT_EQ(login.组合框_用户名称->currentText(), "管理员");
  {
    RestoreElsewhere restore(*other);
    login.编辑框_登陆密码->setText(kAdminPassword);
    login.图形按钮_登陆软件->click();
    expect_waited_with_word(restore);
  }
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  ASSERT_NE(login.main_window(), nullptr);
  EXPECT_EQ(core::session().current_user_name, kRestoredName);
  EXPECT_EQ(login.组合框_用户名称->currentText(), kRestoredName);
  EXPECT_TRUE(no_wait_window_left());
}

}  // namespace
