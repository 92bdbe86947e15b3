// A settings window restoring backups made of other stores of this program.
#pragma once

#include <QDir>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "admin/settings_window.h"
#include "core/backup.h"
#include "schema/schema.h"
#include "support/fixture.h"

namespace admin_test {

class RestoreWindowFixture : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    folder = run_dir() + "/备份";
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  std::unique_ptr<admin::SettingsWindow> open() {
    return std::make_unique<admin::SettingsWindow>(
        nullptr, 2, 0, admin::SettingsPorts{{}, [this](int code) { ends.push_back(code); }});
  }
  // A store of this program that `change` altered first, as a database of its own.
  std::unique_ptr<platform::Database> other_store(const QString& name,
                                                  const std::function<bool(platform::Database&)>& change) {
    auto other = new_database_at_version(schema::latest_version(), name);
    EXPECT_TRUE(change(*other)) << name.toStdString() << ": " << other->last_error().toStdString();
    return other;
  }
  // Its backup, as the program makes it.
  QString backup_after(const QString& name, const std::function<bool(platform::Database&)>& change) {
    const auto other = other_store(name, change);
    const QString file = folder + "/" + name + ".bak";
    EXPECT_TRUE(core::back_up_database_to(*other, file));
    return file;
  }
  void restore(admin::SettingsWindow& w, const QString& file) {
    desktop->file_answers.push_back(file);
    w.超级按钮_选择数据恢复文件->click();
    desktop->messages.clear();
    w.超级按钮_数据恢复->click();
  }
  QString folder;
  std::vector<int> ends;
};

}  // namespace admin_test
