#pragma once
// A run directory with the program-wide values made, the exit recorded instead of ending the
// test, and the backup folder inside the run directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <vector>

#include "core/installation.h"
#include "core/login_data.h"
#include "core/session.h"
#include "shell/start.h"
#include "platform/cipher.h"
#include "platform/ini_file.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace testing_support {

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

}  // namespace testing_support
