#pragma once
// The run directory and the installation settings written once at first start.
#include <QString>

namespace core {

// The program's data folder; tests point it at a temporary folder.
QString run_directory();
void set_run_directory(const QString& path);

QString database_path();       // date/ljsjk.db
QString settings_ini_path();    // ljpz.ini (workstation settings)
QString install_ini_path();     // install.ini (keys, codes, commands)
QString default_backup_folder();
// The workstation's choice of tips on the controls (ljpz.ini [设置] 帮助提醒 = 打开).
bool help_reminders_on();

struct InstallSettings {
  QString database_key;       // six Chinese characters
  QString user_password_key;  // four upper-case letters
  QString settings_key;       // eight upper-case letters
  QString database_password;  // enciphered; empty: the file has none
  QString upgrade_access_code;
  QString home_page;
  QString contact_page;
  QString calculator;
  QString text_editor;
};

// Read from install.ini (missing keys read as empty).
InstallSettings load_install_settings();
// The settings of this run, loaded once.
const InstallSettings& install_settings();
void reload_install_settings();

// First start: creates the run directory with its folders, install.ini with fresh random keys
// and a new complete database. Anything already there is left as it is. False when the run
// directory or the database cannot be created.
bool ensure_installation();

}  // namespace core
