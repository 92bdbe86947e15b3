#pragma once
#include <QString>
#include <QStringList>
#include <vector>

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

// Creates every table, index and default row in an empty database, at the latest version.
// One transaction; a database that has the tables by then (another workstation made them) is
// left as it is.
bool create_tables(platform::Database& db, const QString& settings_key);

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

// The totals of the movements' value and number kept beside them: 变动月计 per kind and month, 变动总计 per
// kind and reagent, 变动部门月计 per kind, month and department. `key` is the SQL over a 试剂变动 row that
// gives the `columns`.
struct MovementTotals {
  QString table, columns, key;
};
const std::vector<MovementTotals>& movement_totals();
// A row's value (quantity x price) in whole millionths of a yuan (platform::value_millionths):
// summed, the same figure in any grouping. The columns are the caller's SQL expressions.
QString value_sql(const QString& quantity, const QString& price);
// A 试剂变动 row's value (数量 x 单价) as the totals keep it.
QString movement_value_sql();
// The sum of value_sql over the rows, 0 for none, as a whole number on both engines.
QString value_sum_sql(const QString& value);

// Sums every movement into the totals anew; into the one named `only` when given.
bool refill_movement_totals(platform::Database& db, const QString& only = {});

// Whether the table has the column (names compared without letter case, as the server folds them).
bool column_exists(const platform::Database& db, const QString& table, const QString& column);

// The database's version (PRAGMA user_version on SQLite, a one-row table on PostgreSQL); -1
// when it cannot be read.
int schema_version(const platform::Database& db);

// Runs the steps after the database's version in order, each in its own transaction together
// with its new version number. True when the database is at (or beyond) the latest version.
// A step that fails leaves its version to be tried again at the next open.
bool upgrade_database(platform::Database& db);

}  // namespace schema
