#pragma once
// A run directory with the program-wide values made, the exit recorded instead of ending the
// test, and the backup folder inside the run directory.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <memory>
#include <vector>

#include "core/installation.h"
#include "core/login_data.h"
#include "core/session.h"
#include "shell/main_window.h"
#include "shell/start.h"
#include "platform/cipher.h"
#include "platform/ini_file.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace testing_support {

// Another connection holds the write lock. The watched connection's first wait for it runs out
// (as the five-second wait would); its next wait sees the lock released.
class WriteLockHeldElsewhere {
 public:
  explicit WriteLockHeldElsewhere(platform::Database& holder) : holder_(holder) { EXPECT_TRUE(holder_.begin(platform::unchecked())); }
  ~WriteLockHeldElsewhere() {
    if (!released) holder_.rollback();
  }
  void watch(platform::Database& waiting) { sqlite3_busy_handler(waiting.handle(), &WriteLockHeldElsewhere::busy, this); }

  int waits = 0;
  bool released = false;
  bool wait_cursor_shown = true;  // on every wait

 private:
  static int busy(void* self, int) {
    auto* me = static_cast<WriteLockHeldElsewhere*>(self);
    const QCursor* cursor = QApplication::overrideCursor();
    me->wait_cursor_shown = me->wait_cursor_shown && cursor && cursor->shape() == Qt::WaitCursor;
    if (++me->waits == 1) return 0;
    if (!me->released) me->released = me->holder_.commit();
    return 1;
  }
  platform::Database& holder_;
};

class ShellFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::init_globals();
    shell::set_quit_handler([this](int code) { quit_codes.push_back(code); });
    backup_dir = run_dir() + QStringLiteral("/备份");
    platform::IniFile(core::settings_ini_path()).write(QStringLiteral("数据备份目录"), QStringLiteral("路径"), backup_dir);
  }
  void TearDown() override {
    shell::set_quit_handler({});
    core::release_globals();
    AppFixture::TearDown();
  }

  // A user row; the password is stored as a hash unless a stored value is given.
  int add_user(const QString& name, const QString& level, const QString& password, int department_id = 0,
               const QString& department = {}) {
    const qint64 id = StoreSeed(db()).user(
        {.name = name, .password = password, .level = level, .department = department, .department_id = department_id});
    EXPECT_GT(id, 0);
    return int(id);
  }

  void set_unit_name(const QString& name) {
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE KZXX SET DWMC = ? WHERE ID = 1"),
                          {platform::encrypt_text(name, kTestSettingsKey)}));
  }

  int log_rows(const QString& category, const QString& event) {
    return db().scalar(QStringLiteral("SELECT count(*) FROM 用户操作信息 WHERE 操作类别 = ? AND 操作事项 = ?"),
                       {category, event})
        .toInt();
  }
  int all_log_rows() { return db().scalar(QStringLiteral("SELECT count(*) FROM 用户操作信息")).toInt(); }

  // Nobody logged in yet.
  void log_out() { core::session() = core::Session{}; }

  std::vector<int> quit_codes;
  QString backup_dir;
};

// The store's main window, opened by the test's SetUp over what it seeded first.
class MainWindowFixture : public ShellFixture {
 protected:
  void open_main_window() {
    window = std::make_unique<shell::MainWindow>();
    ASSERT_TRUE(window->main_window_created());
    window->show();
  }
  void TearDown() override {
    window.reset();
    ShellFixture::TearDown();
  }
  std::unique_ptr<shell::MainWindow> window;
};

}  // namespace testing_support
