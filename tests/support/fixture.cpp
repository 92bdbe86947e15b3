#include "support/fixture.h"

#include "core/installation.h"
#include "core/session.h"
#include "platform/ini_file.h"

namespace testing_support {

void AppFixture::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  desktop = &install_scripted_desktop();
  core::set_run_directory(dir_.path());
  {
    platform::IniFile ini(core::install_ini_path());
    ini.write(QStringLiteral("cipher"), QStringLiteral("database_key"), kTestDatabaseKey);
    ini.write(QStringLiteral("cipher"), QStringLiteral("user_password_key"), kTestUserKey);
    ini.write(QStringLiteral("cipher"), QStringLiteral("settings_key"), kTestSettingsKey);
    ini.write(QStringLiteral("cipher"), QStringLiteral("database_password"), QString());
    ini.write(QStringLiteral("upgrade"), QStringLiteral("access_code"), QStringLiteral("508236174"));
  }
  ASSERT_TRUE(core::ensure_installation());
  core::session() = core::Session{};
  core::session().current_user_name = QStringLiteral("管理员");
  core::session().current_user_id = QStringLiteral("1");
  core::session().current_permission_text = QString(33, QLatin1Char('1'));
  core::session().current_user_level = QStringLiteral("超级用户");
  db_ = std::make_unique<platform::Database>();
  ASSERT_TRUE(db_->open(core::database_path()));
}

QStringList AppFixture::log_items() {
  QStringList out;
  const auto rs = db().query(QStringLiteral("SELECT 操作类别, 操作事项 FROM 用户操作信息 ORDER BY ID"));
  for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0) + QStringLiteral("|") + rs.text(i, 1);
  return out;
}

void AppFixture::TearDown() {
  db_.reset();
  platform::install_desktop(platform::make_qt_desktop());
}

}  // namespace testing_support
