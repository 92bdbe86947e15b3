#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "schema/totals.h"

namespace platform {
class Database;
enum class Engine;
}

namespace schema {

// The schema version a new database is created at and older ones are brought to on open.
// Each version's step only adds (indexes IF NOT EXISTS, ...), so running it twice is harmless.
int latest_version();

// The tables of a complete database, in creation order.
QStringList table_names();

// Creates every table, index, trigger and default row in an empty database, at the latest
// version (or as an earlier version made them, for databases of that version). One transaction;
// a database that has the tables by then (another workstation made them) is left as it is.
bool create_tables(platform::Database& db, const QString& settings_key, int version = latest_version());

// Creates a new database file holding every table and the default rows; false (and no file
// left behind) when that fails or the file already exists.
bool create_new_database(const QString& path, const QString& settings_key);

// The six rows of 报表打印设置 a new database starts with, in their order.
bool insert_report_print_rows(platform::Database& db);

// One of those rows as a new database has it, by its ID (1-6); empty texts for another ID.
struct ReportPrintRow {
  QString name;
  QString header;
  QString footer;
};
ReportPrintRow default_report_print_row(int id);

// "name TYPE constraints" of a column as the tables describe it, in the engine's types; empty
// for an unknown column.
QString column_definition_sql(const QString& table, const QString& column, platform::Engine engine);

// Whether the table has the column (names compared without letter case, as the server folds them).
bool column_exists(const platform::Database& db, const QString& table, const QString& column);

// The database's version (PRAGMA user_version on SQLite, a one-row table on PostgreSQL); -1
// when it cannot be read.
int schema_version(const platform::Database& db);
// The version as one value of a statement, so that other small reads can come with it.
QString schema_version_sql(const platform::Database& db);

enum class UpgradeStatus {
  Current,           // at the latest version
  NewerThanProgram,  // a later program's database: left as it is, and not to be written to
  Failed,            // a step failed; it runs again at the next open
};

struct UpgradeResult {
  UpgradeStatus status = UpgradeStatus::Failed;
  int version = -1;  // the database's version afterwards; -1 when it cannot be read
  // Why the movements' totals are not counted: a kind's value over all time beyond what they
  // hold, with the lines beyond the line limit (at most 20, largest first). The steps go on
  // without them and the totals stay marked as not counted.
  bool totals_out_of_range = false;
  std::vector<UncountedMovement> uncounted;
};

// What an upgrade is at, for a window that shows it.
enum class UpgradeWork {
  Structure,   // tables, columns and indexes: quick
  Totals,      // the movements' totals summed over every movement
  Quantities,  // each reagent's quantities summed beside its totals
  Edges,       // each kind of a reagent's first and last movement read beside its totals
  SortKeys,    // every reagent's sort key
  Recount,     // at the start: totals marked as not counted counted anew
  Repair,      // at the start: the totals' triggers made again and every total counted anew
};
struct UpgradeStage {
  int from = 0;     // the database's version when the upgrade began
  int version = 0;  // the version the step brings it to
  UpgradeWork work = UpgradeWork::Structure;
  qint64 done = 0, total = 0;  // parts of a long step; total 0 when it has none
};
// Called before each step and as a long step goes on, on the thread that runs the upgrade.
using UpgradeProgress = std::function<void(const UpgradeStage&)>;

struct UpgradeOptions {
  UpgradeProgress progress;
  // Counts the totals anew when they are marked as not counted (the start does; a window does
  // not spend a count of every movement on it).
  bool count_uncounted_totals = false;
};

// Runs the steps after the database's version in order, each in its own transaction together
// with its new version number. A step that fails leaves its version to be tried again at the
// next open.
UpgradeResult bring_up_to_date(platform::Database& db, const UpgradeOptions& options = {});
// bring_up_to_date(db) brought it to the latest version.
bool upgrade_database(platform::Database& db);

// Gives every reagent whose stored sort key is not its name's (written by a program older than
// the key, or by hand) the right one: the number mended, -1 on failure.
int mend_reagent_sort_keys(platform::Database& db);

}  // namespace schema
