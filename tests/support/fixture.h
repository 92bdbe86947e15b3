#pragma once
// A fresh run directory with a new database, known key texts, a fixed clock and the
// scripted desktop, for every test. The database is the SQLite file under the run directory,
// or, when REAGENT_TEST_PGHOST names the socket folder of a test cluster, a fresh PostgreSQL
// database of its own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/database.h"
#include "support/scripted_desktop.h"

namespace testing_support {

// Set in a test's child process: its QApplication starts under the program's locale settings.
inline constexpr char kProgramLocaleRun[] = "REAGENT_TEST_PROGRAM_LOCALE";

inline const QString kTestSettingsKey = QStringLiteral("ABCDEFGH");
inline const QString kTestUserKey = QStringLiteral("WXYZ");
inline const QString kTestDatabaseKey = QStringLiteral("试剂管理系统");

// The program's warnings that a read failed: the query failed, or the database cannot be reached.
inline const QString kReadFailed = QStringLiteral("数据库查询失败，请稍后重试！");
inline const QString kUnreachable = QStringLiteral("软件数据库打开失败，请稍后重试！");

// Whether this test run's databases are on the test PostgreSQL cluster.
bool on_postgresql();
// Drops what the run left on the cluster (the template the test databases are copied from).
void drop_server_template();

// For tests about SQLite itself: its file (bytes, modes, journal, file copies) or its planner.
#define SKIP_ON_POSTGRESQL(about) \
  if (testing_support::on_postgresql()) GTEST_SKIP() << "about " about

// Every row of the tables, each table's rows sorted, as one text: what a refused write must leave
// as it was.
QString stored_rows(const platform::Database& db, const QStringList& tables);

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A connection of the test's own to the run directory's database.
  platform::Database& db() { return *db_; }
  QString run_dir() const { return dir_.path(); }
  // The operation log, oldest first, as "类别|事项" lines.
  QStringList log_items();
  // Another connection to the same database, as a second workstation would open it.
  std::unique_ptr<platform::Database> open_second_connection();
  // Makes the program's database impossible to open from now on, as a moved file or a
  // vanished server database would.
  bool make_database_unreachable();
  // PostgreSQL: the server ends every session of the test's database and refuses new ones, as a
  // stopped server would (a session finds out on its next statement); serve_database_again()
  // lets sessions in again. False on SQLite.
  bool stop_serving_database();
  bool serve_database_again();
  // Opens a backup file of the program as a database: the SQLite copy itself, or on PostgreSQL
  // a new database the dump is restored into.
  bool open_backup(platform::Database& copy, const QString& file);
  // PostgreSQL only: a new empty database on the test cluster (dropped with the test).
  platform::DatabaseLocation new_empty_server_database();
  // A new database of the program as the given schema version made it, beside the run's own: the
  // file run directory/name.db, or a server database of its own. Fails the test when it cannot.
  std::unique_ptr<platform::Database> new_database_at_version(int version, const QString& name);
  // The run's own database becomes a new one as the given schema version made it (db() is opened
  // on it anew). Fails the test when it cannot.
  void use_database_at_version(int version);

  // Checks that the messages shown since the last check are one warning that a read failed (the
  // text, title and icon the program gives it), and forgets them.
  void expect_read_failure_said(const QString& text = kReadFailed);

  ScriptedDesktop* desktop = nullptr;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<platform::Database> db_;
  QStringList server_databases_;  // made for this test, dropped in TearDown
};

}  // namespace testing_support
