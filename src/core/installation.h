#pragma once
// The run directory and the installation settings written once at first start.
#include <QString>

#include "platform/database.h"
#include "schema/schema.h"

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
  // [database]: engine "sqlite" (or none: the file under the run directory) or "postgresql"
  // with where the server database is; empty fields are left to libpq.
  QString database_engine;
  QString database_host;
  QString database_port;
  QString database_name;
  QString database_user;
};

// Read from install.ini (missing keys read as empty).
InstallSettings load_install_settings();
// Where the program's database is: the file under the run directory, or the server database
// of install.ini [database] with the deciphered database password.
platform::DatabaseLocation database_location();
// Whether install.ini's [database] engine is one the program knows (empty is SQLite).
bool database_engine_known(const InstallSettings& s);

// The settings of this run, loaded once.
const InstallSettings& install_settings();
void reload_install_settings();

// Whether the program may start, and when not, the message that says why.
struct StartCheck {
  bool ok = true;
  QString message;
  QString notice;  // shown before the start goes on: what the database's upgrade could not do
};

// Every start: checks install.ini, the database file and its folder before anything is changed.
// With a server database (install.ini [database] engine = postgresql) it connects instead and,
// when the database is still empty, creates the tables and default rows in it. Then it brings
// the database up to date, and refuses one that a later version of the program has upgraded.
// A new installation (no database yet) gets the run directory with its folders, install.ini with
// fresh random keys (unless one is already there) and a new complete database, made under a
// temporary name and then put in place; a temporary file left by an interrupted start is
// removed. Next to an existing database, a missing or damaged install.ini refuses the start and
// nothing is changed. Files and folders are created for the user only. `progress` hears each
// step of an upgrade before it runs (none when the database is up to date); totals a former
// start could not count are counted again.
StartCheck prepare_installation(const schema::UpgradeProgress& progress = {});
// prepare_installation().ok
bool ensure_installation();

// The file a new database is built in before it takes its place.
QString new_database_path();
// Removes what an interrupted restore left hidden in the database folder: the staged copy and the
// part of the copy of the database as it was (with their journals). Only a restore writes them.
void remove_interrupted_restore_files();

// While alive, files and folders are created readable by their owner only.
class OwnerOnlyFiles {
 public:
  OwnerOnlyFiles();
  ~OwnerOnlyFiles();
  OwnerOnlyFiles(const OwnerOnlyFiles&) = delete;
  OwnerOnlyFiles& operator=(const OwnerOnlyFiles&) = delete;

 private:
  unsigned previous_;
};

}  // namespace core
