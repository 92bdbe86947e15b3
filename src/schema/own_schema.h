#pragma once
// The program's own schema of a given version, as a restore needs it: what an SQLite database of
// the version holds, the names of the totals' triggers, and on a server the program's tables made
// anew for a backup's rows.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace platform {
class Database;
enum class Engine;
}  // namespace platform

namespace schema {

// The last key counter a restored table may hold: the program gives keys on from it. A store
// gives far fewer than 2^32 keys in its life; a counter nearer the end of the 64-bit keys was set
// by hand, and would stop the table's rows (the usage log's among them) soon after the restore.
inline constexpr qint64 kLastKeyToGoOnFrom = std::numeric_limits<qint64>::max() - (qint64(1) << 32);
// The one judge of a key a restored table would go on from (its counter's, or its largest row's):
// empty when the program can go on from `last`, else what the refusal says of the table.
QString key_past_end(const QString& table, qint64 last);

// What a restore refuses in a value of a column: no release of the program writes it.
enum class BadValue {
  NotAnInteger,   // an integer column's value is no whole number (a text, a fraction, Inf)
  NotANumber,     // a number column's value is a text ('nan', '12abc') or another kind
  OutOfRange,     // a number beyond its column's bound (number_bound), Inf and NaN among them
  OverLineLimit,  // the line's quantity x price beyond kLineAmountLimit (said of its price)
  NotADate,       // a date that does not exist or is not written as the program writes it
  TooLong,        // a text beyond its column's width, or a value of another kind there
};
// A statement that finds, in one pass over a table of the version, a row with a value the program
// never writes: at most one row of the row's key as text, the place of the rule in `rules` and
// the value as text. One per table with rules. On a server the column types keep integers and
// widths: only numbers (NaN and Infinity among them) and dates are looked at.
struct ValueCheck {
  QString table;
  QString key;  // the column that names a row; empty for a table without a key (its place is said)
  struct Rule {
    QString column;
    BadValue bad;
    int width = 0;
    double bound = 0;  // OutOfRange: the column's largest absolute value
  };
  std::vector<Rule> rules;
  QString sql;
};
std::vector<ValueCheck> value_checks(platform::Engine engine, int version);
// Looks at a table's rows in COPY's text format on their way to a server, for the values its
// check (of value_checks on the server) refuses: the check's statement need run only when
// suspect() says a row may hold one. Never false for a row the statement finds; what the text
// does not settle (an escape, a column the rows leave to its default) counts as suspect.
class CopyValueScreen {
 public:
  CopyValueScreen(const ValueCheck& check, const QStringList& columns);
  // Whole lines of rows, each ended by a newline.
  void look(QByteArrayView lines);
  bool suspect() const { return suspect_; }

 private:
  struct Field {
    int place = 0;  // among the line's fields
    BadValue bad = BadValue::OutOfRange;
    int quantity = -1;  // the line's quantity field, for OverLineLimit
    double bound = 0;   // OutOfRange: the column's largest absolute value
  };
  std::vector<Field> fields_;
  int needed_ = 0;  // fields a line is split into
  bool suspect_ = false;
};

// A column of an SQLite table as the engine reads the table's statement (PRAGMA table_xinfo and
// sqlite3_table_column_metadata), whatever the text says.
struct StoredColumn {
  QString name, type, collation;
  std::optional<QString> default_value;  // as written; none without a DEFAULT
  bool not_null = false, autoincrement = false;
  int key = 0;     // place in the primary key; 0 outside it
  int hidden = 0;  // 1 for a virtual table's hidden column, 2 and 3 for a generated one
  bool operator==(const StoredColumn&) const = default;
};
// The columns of a table of an open SQLite database, in their order; empty when they cannot be
// read. Only the statements are read: none of the database's code runs.
std::vector<StoredColumn> sqlite_columns(sqlite3* db, const QString& table);

// An object of an SQLite database as its sqlite_schema row holds it, and a table's columns as
// sqlite_columns reads them.
struct StoredObject {
  QString type, name, table, sql;
  std::vector<StoredColumn> columns;
};
// The objects of an SQLite database of the version as this program makes them (tables, indexes,
// the totals' triggers), made in a database in memory; empty when they cannot be made.
std::vector<StoredObject> sqlite_objects_at(int version);

// The names of the totals' triggers of a database of the version; on the server each runs a
// function of its name.
QStringList totals_trigger_names(platform::Engine engine, int version);

// On a server, for a restore that copies a backup's rows in: drops what stands under the program's
// names (its tables, version table, indexes and the totals' functions, whatever kind of object
// they are now) with whatever depends on them, and makes the tables of a database of the version
// anew, empty, without their keys' primary keys, their indexes and the totals' triggers (made once
// the rows are in: rows go in faster where no index has to take each of them).
bool remake_empty_server_tables(platform::Database& db, int version);
// On a server, before a backup's rows of a table go in: a table or columns of the program's own
// later version that the rows carry (a database may hold what a later step makes) are added as
// that step adds them.
bool add_later_server_columns(platform::Database& db, const QString& table, const QStringList& columns);
// Copies rows into a table of the version through COPY: `next` gives them in COPY's text format,
// a block at a time (an empty one ends them), converted by the server as typed values. The names
// are checked against the program's own; false when one is not its own or the server refuses a
// row.
bool copy_server_rows(platform::Database& db, const QString& table, const QStringList& columns,
                      const std::function<bool(QByteArray& block)>& next);
// On a server, once the rows are in: the keys' primary keys and the indexes of a database of the
// version; `tick` hears every 50 ms while one is made.
bool create_server_indexes(platform::Database& db, int version, const std::function<void()>& tick);
// On a server, once the rows are in: each key goes on after the largest key its table holds, or
// after the last one `used` says was given (table in lower case -> key), whichever is later. False
// with `beyond` saying key_past_end's refusal when that key is past kLastKeyToGoOnFrom.
bool restart_server_keys(platform::Database& db, int version, const std::map<QString, qint64>& used, QString* beyond);

}  // namespace schema
