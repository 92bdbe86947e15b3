#pragma once
// The program's own schema of a given version, as a restore needs it: what an SQLite database of
// the version holds, the names of the totals' triggers, and on a server the program's tables made
// anew for a backup's rows.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace platform {
class Database;
enum class Engine;
}  // namespace platform

namespace schema {

// The last key a backup's key counter may have given: the program goes on from it for a billion
// more rows before a key's 64 bits run out. A later counter stops the table's inserts.
inline constexpr qint64 kLastKeyToGoOnFrom = std::numeric_limits<qint64>::max() - 1'000'000'000;

// An object of an SQLite database as its sqlite_schema row holds it.
struct StoredObject {
  QString type, name, table, sql;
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
// with `beyond` saying which table when that key is past kLastKeyToGoOnFrom.
bool restart_server_keys(platform::Database& db, int version, const std::map<QString, qint64>& used, QString* beyond);

}  // namespace schema
