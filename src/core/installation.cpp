#include "core/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/cipher.h"
#include "platform/ini_file.h"
#include "schema/schema.h"

namespace core {
namespace {

QString& run_dir_override() {
  static QString dir;
  return dir;
}

InstallSettings& cached() {
  static InstallSettings s = load_install_settings();
  return s;
}

const QString kCipher = QStringLiteral("cipher");

}  // namespace

QString run_directory() {
  if (!run_dir_override().isEmpty()) return run_dir_override();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/reagent-store");
}

void set_run_directory(const QString& path) {
  run_dir_override() = QDir::cleanPath(path);
  reload_install_settings();
}

QString database_path() { return run_directory() + QStringLiteral("/date/ljsjk.db"); }
QString settings_ini_path() { return run_directory() + QStringLiteral("/ljpz.ini"); }
QString install_ini_path() { return run_directory() + QStringLiteral("/install.ini"); }
QString default_backup_folder() { return QDir::homePath() + QStringLiteral("/试剂管理系统数据_备份"); }

bool help_reminders_on() {
  return platform::IniFile(settings_ini_path()).read(QStringLiteral("设置"), QStringLiteral("帮助提醒")) ==
         QStringLiteral("打开");
}

InstallSettings load_install_settings() {
  platform::IniFile ini(install_ini_path());
  InstallSettings s;
  s.database_key = ini.read(kCipher, QStringLiteral("database_key"));
  s.user_password_key = ini.read(kCipher, QStringLiteral("user_password_key"));
  s.settings_key = ini.read(kCipher, QStringLiteral("settings_key"));
  s.database_password = ini.read(kCipher, QStringLiteral("database_password"));
  s.upgrade_access_code = ini.read(QStringLiteral("upgrade"), QStringLiteral("access_code"));
  s.home_page = ini.read(QStringLiteral("web"), QStringLiteral("home_page"));
  s.contact_page = ini.read(QStringLiteral("web"), QStringLiteral("contact_page"));
  s.calculator = ini.read(QStringLiteral("tools"), QStringLiteral("calculator"));
  s.text_editor = ini.read(QStringLiteral("tools"), QStringLiteral("text_editor"));
  return s;
}

const InstallSettings& install_settings() { return cached(); }

void reload_install_settings() { cached() = load_install_settings(); }

bool ensure_installation() {
  QDir root(run_directory());
  for (const char* sub : {"date", "wendu", "ddzrk/cg", "ddzrk/sb"})
    if (!root.mkpath(QString::fromUtf8(sub))) return false;

  if (!QFileInfo::exists(install_ini_path())) {
    platform::IniFile ini(install_ini_path());
    bool ok = ini.write(kCipher, QStringLiteral("database_key"), platform::random_hanzi_key(6)) &&
              ini.write(kCipher, QStringLiteral("user_password_key"), platform::random_latin_key(4)) &&
              ini.write(kCipher, QStringLiteral("settings_key"), platform::random_latin_key(8)) &&
              ini.write(kCipher, QStringLiteral("database_password"), QString()) &&
              ini.write(QStringLiteral("upgrade"), QStringLiteral("access_code"), QStringLiteral("508236174")) &&
              ini.write(QStringLiteral("web"), QStringLiteral("home_page"), QString()) &&
              ini.write(QStringLiteral("web"), QStringLiteral("contact_page"), QString()) &&
              ini.write(QStringLiteral("tools"), QStringLiteral("calculator"), QStringLiteral("gnome-calculator")) &&
              ini.write(QStringLiteral("tools"), QStringLiteral("text_editor"), QStringLiteral("gedit"));
    if (!ok) return false;
  }
  reload_install_settings();

  if (!QFileInfo::exists(database_path()))
    return schema::create_new_database(database_path(), install_settings().settings_key);
  return true;
}

}  // namespace core
