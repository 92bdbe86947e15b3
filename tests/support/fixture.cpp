/*
 * Gives each test an installation in a temporary folder with its own database, on SQLite or, when
 * an environment variable names a socket folder, on a PostgreSQL server. SetUp() writes the
 * settings, installs, fills the session and opens the connection, in that order, because each step
 * builds on the one before. Server databases are made and dropped over one maintenance connection
 * shared by the process, and copied from a template made on first need. Their names are collected
 * in server_databases_, from which TearDown() drops them.
 */
#include "support/fixture.h"

#include <unistd.h>

#include <QFile>
#include <QProcess>

#include "core/installation.h"
#include "core/session.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/printers.h"
#include "schema/schema.h"

namespace testing_support {

namespace {

const QString kServerUser = QStringLiteral("reagent_test");

// This one variable both chooses the engine and says where the server is; unset or empty means
// SQLite.
QString server_socket_folder() { return qEnvironmentVariable("REAGENT_TEST_PGHOST"); }

platform::DatabaseLocation server_database(const QString& name) {
  platform::DatabaseLocation l;
  l.engine = platform::Engine::PostgreSQL;
  l.host = server_socket_folder();
  l.user = kServerUser;
  l.name = name;
  return l;
}

// The cluster's own database, through which test databases are made and dropped.
// Never destroyed: the process ends after the driver is gone.
platform::Database& maintenance() {
  static auto* db = new platform::Database;
  // Opens on first use and again after drop_server_template() has closed it. On failure the test
  // is marked failed, but the closed connection is still returned.
  if (!db->is_open() && !db->open_raw(server_database(QStringLiteral("postgres"))))
    ADD_FAILURE() << "no test PostgreSQL server at " << server_socket_folder().toStdString() << ": "
                  << db->last_error().toStdString();
  return *db;
}

// The process number keeps test programs running side by side apart: process 4711 makes
// reagent_4711_template, reagent_4711_1, reagent_4711_2 and so on.
QString process_prefix() { return QStringLiteral("reagent_%1_").arg(::getpid()); }

// Every test database is a copy of one made by the program's own creation once per process:
// copying takes a fraction of the time creating does.
QString template_database() {
  static QString name;
  // The name is remembered only after the tables were made, so a failed attempt is repeated at the
  // next call.
  if (!name.isEmpty()) return name;
  const QString candidate = process_prefix() + QStringLiteral("template");
  platform::Database& admin = maintenance();
  // An earlier process with the same number may have left one behind.
  admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(candidate));
  if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(candidate))) return {};
  platform::Database db;
  if (!db.open_raw(server_database(candidate)) || !schema::create_tables(db, kTestSettingsKey)) return {};
  // PostgreSQL refuses to copy a database while another session is connected to it, so this
  // connection must be gone before the first copy.
  db.close();
  name = candidate;
  return name;
}

QString new_server_database(bool with_tables) {
  static int count = 0;
  const QString name = process_prefix() + QString::number(++count);
  platform::Database& admin = maintenance();
  admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
  const QString sql = with_tables ? QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, template_database())
                                  : QStringLiteral("CREATE DATABASE %1").arg(name);
  // Without a template the statement above lacks its source name, so it must not be run.
  if (with_tables && template_database().isEmpty()) return {};
  return admin.exec(sql) ? name : QString();
}

}  // namespace

bool on_postgresql() { return !server_socket_folder().isEmpty(); }

// For the end of the run: template_database() goes on returning the remembered name, so no
// database with tables can be copied after this.
void drop_server_template() {
  if (!on_postgresql()) return;
  maintenance().exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(process_prefix() + QStringLiteral("template")));
  maintenance().close();
}

// Gives one text per table, its columns joined by "|" and its rows by line breaks, so that two
// states can be compared as plain strings.
QString stored_rows(const platform::Database& db, const QStringList& tables) {
  QStringList texts;
  for (const QString& table : tables) {
    const platform::ResultSet rs = db.query(QStringLiteral("SELECT * FROM %1").arg(table));
    EXPECT_TRUE(rs.ok()) << table.toStdString();
    QStringList rows;
    for (int r = 0; r < rs.size(); ++r) {
      QStringList row;
      for (int c = 0; c < rs.columns().size(); ++c) row << rs.text(r, c);
      rows << row.join(QLatin1Char('|'));
    }
    // The query names no order, so rows are sorted as text to keep equal contents equal whatever
    // order the engine returns them in.
    rows.sort();
    texts << table + QLatin1Char(':') + rows.join(QLatin1Char('\n'));
  }
  return texts.join(QStringLiteral("\n\n"));
}

void AppFixture::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  desktop = &install_scripted_desktop();
  // Has to come before the settings are written, since the path of the ini file is asked for after
  // it.
  core::set_run_directory(dir_.path());
  {
    platform::IniFile ini(core::install_ini_path());
    ini.write(QStringLiteral("cipher"), QStringLiteral("database_key"), kTestDatabaseKey);
    ini.write(QStringLiteral("cipher"), QStringLiteral("user_password_key"), kTestUserKey);
    ini.write(QStringLiteral("cipher"), QStringLiteral("settings_key"), kTestSettingsKey);
    ini.write(QStringLiteral("cipher"), QStringLiteral("database_password"), QString());
    ini.write(QStringLiteral("upgrade"), QStringLiteral("access_code"), QStringLiteral("508236174"));
    if (on_postgresql()) {
      const QString name = new_server_database(true);
      ASSERT_FALSE(name.isEmpty()) << maintenance().last_error().toStdString();
      // Noted at once, so that TearDown() drops the database even if a later step of the set-up
      // fails.
      server_databases_ << name;
          ini.write(QStringLiteral("database"), QStringLiteral("engine"), QStringLiteral("postgresql"));
      ini.write(QStringLiteral("database"), QStringLiteral("host"), server_socket_folder());
      ini.write(QStringLiteral("database"), QStringLiteral("user"), kServerUser);
      ini.write(QStringLiteral("database"), QStringLiteral("name"), name);
    }
  }
  ASSERT_TRUE(core::ensure_installation());
  // The session outlives a single test, so it is reset before the user is filled in; otherwise
  // values of the previous test would remain.
  core::session() = core::Session{};
  core::session().current_user_name = QStringLiteral("管理员");
  core::session().current_user_id = QStringLiteral("1");
  core::session().current_permission_text = QString(33, QLatin1Char('1'));
  core::session().current_user_level = QStringLiteral("超级用户");
  db_ = std::make_unique<platform::Database>();
  ASSERT_TRUE(db_->open(core::database_location()));
}

// Entries in the order of their ID, each as category, "|" and item.
QStringList AppFixture::log_items() {
  QStringList out;
  const auto rs = db().query(QStringLiteral("SELECT 操作类别, 操作事项 FROM 用户操作信息 ORDER BY ID"));
  for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0) + QStringLiteral("|") + rs.text(i, 1);
  return out;
}

// Never null: if opening fails the test is marked failed and the unopened connection is returned,
// its last_error() still readable.
std::unique_ptr<platform::Database> AppFixture::open_second_connection() {
  auto other = std::make_unique<platform::Database>();
  if (!other->open(core::database_location())) ADD_FAILURE() << "second connection: " << other->last_error().toStdString();
  return other;
}

// On SQLite the file itself is renamed. On the server the database stays as it is and only the
// configured name changes, say from reagent_4711_1 to reagent_4711_1_moved, so connections already
// open keep working.
bool AppFixture::make_database_unreachable() {
  if (!on_postgresql()) return QFile::rename(core::database_path(), core::database_path() + QStringLiteral(".moved"));
  platform::IniFile ini(core::install_ini_path());
  const bool ok = ini.write(QStringLiteral("database"), QStringLiteral("name"),
                            ini.read(QStringLiteral("database"), QStringLiteral("name")) + QStringLiteral("_moved"));
  core::reload_install_settings();
  return ok;
}

void AppFixture::expect_read_failure_said(const QString& text) {
  // Guards the indexing below, which needs exactly one message.
  ASSERT_EQ(desktop->messages.size(), 1u)
      << (desktop->messages.empty() ? std::string() : desktop->last_message().toStdString());
  EXPECT_EQ(desktop->messages[0].text, text);
  EXPECT_EQ(desktop->messages[0].title, QStringLiteral("禾檀软件友情提示："));
  // Only the bits under 0x70 are compared, so other flags of the message do not matter here.
  EXPECT_EQ(desktop->messages[0].flags & 0x70, platform::kIconWarning);
  desktop->messages.clear();
}

bool AppFixture::stop_serving_database() {
  if (!on_postgresql() || server_databases_.isEmpty()) return false;
  const QString name = server_databases_.first();
  platform::Database& admin = maintenance();
  // New connections are barred first, or a client could reconnect between the two statements. Then
  // every session on the database is ended, with up to 10000 ms of waiting for each. The
  // maintenance connection is in another database and survives.
  return admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name)) &&
         admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = ?"),
                    {name});
}

bool AppFixture::serve_database_again() {
  if (!on_postgresql() || server_databases_.isEmpty()) return false;
  return maintenance().exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(server_databases_.first()));
}

// A SQLite backup is opened directly as a database file. A server backup is first restored into a
// new empty database, which TearDown() drops with the rest.
bool AppFixture::open_backup(platform::Database& copy, const QString& file) {
  if (!on_postgresql()) return copy.open(file);
  const platform::DatabaseLocation where = new_empty_server_database();
  QProcess restore;
  restore.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_restore"),
                {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--host=") + where.host,
                 QStringLiteral("--username=") + where.user, QStringLiteral("--dbname=") + where.name, file});
  // Waits without a time limit; false here also covers a program that could not be started. With
  // --exit-on-error a failed statement gives a non-zero exit code, so a partial restore is not
  // taken for a good one.
  if (!restore.waitForFinished(-1) || restore.exitCode() != 0) {
    ADD_FAILURE() << "pg_restore: " << restore.readAllStandardError().toStdString();
    return false;
  }
  return copy.open(where);
}

platform::DatabaseLocation AppFixture::new_empty_server_database() {
  const QString name = new_server_database(false);
  if (name.isEmpty()) ADD_FAILURE() << "no empty database: " << maintenance().last_error().toStdString();
  server_databases_ << name;
  return server_database(name);
}

// `name` matters only on SQLite, where it becomes the file name in the test's folder; on the
// server the name is generated. A failure marks the test failed but still returns the object.
std::unique_ptr<platform::Database> AppFixture::new_database_at_version(int version, const QString& name) {
  auto db = std::make_unique<platform::Database>();
  const bool opened = on_postgresql() ? db->open_raw(new_empty_server_database())
                                      : db->open_raw(dir_.filePath(name + QStringLiteral(".db")));
  if (!opened || !schema::create_tables(*db, kTestSettingsKey, version))
    ADD_FAILURE() << "no database of version " << version << ": " << db->last_error().toStdString();
  return db;
}

void AppFixture::use_database_at_version(int version) {
  // The connection must let go of the old database before its files are removed or the settings
  // point elsewhere.
  db_->close();
  platform::Database made;
  if (on_postgresql()) {
    const platform::DatabaseLocation where = new_empty_server_database();
    ASSERT_TRUE(made.open_raw(where));
    // The database SetUp() made stays on the server until TearDown(); only the settings move to
    // the new one, and they are reloaded before database_location() is asked again.
    platform::IniFile(core::install_ini_path()).write(QStringLiteral("database"), QStringLiteral("name"), where.name);
    core::reload_install_settings();
  } else {
    // The write-ahead log and its shared-memory file belong to the old database and must not be
    // left beside a new file of the same name.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(core::database_path() + QString::fromUtf8(suffix));
    ASSERT_TRUE(made.open_raw(core::database_path()));
  }
  ASSERT_TRUE(schema::create_tables(made, kTestSettingsKey, version)) << made.last_error().toStdString();
  made.close();
  ASSERT_TRUE(db_->open(core::database_location()));
  // Confirms that opening left the version as asked, so the test really starts from the older
  // schema.
  ASSERT_EQ(schema::schema_version(*db_), version);
}

void AppFixture::TearDown() {
  // The fixture's own connection goes first, before its database is dropped.
  db_.reset();
  platform::install_desktop(platform::make_qt_desktop());
  platform::install_printers(nullptr);
  // Connections a test left open (windows not yet deleted) go with their database.
  for (const QString& name : server_databases_)
    maintenance().exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
  server_databases_.clear();
}

}  // namespace testing_support
