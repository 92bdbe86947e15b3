#pragma once
// Whether a backup holds the program's own schema of its version and nothing else, judged from
// what the file says of its objects, read as data: none of the backup's statements runs while it
// is judged, so no view or trigger of it can act or keep the check from ending.
#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>
#include <vector>

#include "schema/own_schema.h"

struct sqlite3;

namespace core {

using schema::kLastKeyToGoOnFrom;

// Empty when the objects of an SQLite backup (its sqlite_schema rows) are those the program makes
// at the version, each as the program makes it (a table's columns in any order: a later version
// adds its columns at the end); else what differs, for the keeper. The totals' triggers may be
// missing: the next start makes them again.
QString sqlite_schema_difference(const std::vector<schema::StoredObject>& objects, int version);

// Empty when every key counter of an SQLite backup whose schema is the program's (its
// sqlite_sequence rows, and the largest key of each of its tables with a key) is one the program
// can go on from; else the tables that are not, named. None when the counters cannot be read.
std::optional<QString> sqlite_key_counter_difference(sqlite3* db, const std::vector<schema::StoredObject>& objects);

// What a refusal says of a value the program never writes, found by the check: the table, the
// column, the row (by its key, or its place in a table without one) and the value.
QString refused_value(const schema::ValueCheck& check, const QString& row, int rule, const QString& value);

// Empty when every value of an SQLite backup whose schema is the program's of the version is one
// the program writes (schema::value_checks); else those that are not, named. None when they
// cannot be read.
std::optional<QString> sqlite_value_difference(sqlite3* db, int version);

// An entry of a dump's table of contents (a line of pg_restore --list): what it is ("TABLE",
// "TABLE DATA", "FUNCTION", ...), its schema ("-" for none) and its name (a trigger's and a
// constraint's after their table's), its owner left out.
struct DumpEntry {
  QString line, kind, space, name;
};
std::vector<DumpEntry> dump_entries(const QString& listing);

// Empty when every entry of a dump's table of contents (pg_restore --list) is an object the
// program makes on a server at the version; else the entries that are not, named.
QString dump_listing_difference(const QString& listing, int version);

}  // namespace core
