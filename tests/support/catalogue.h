#pragma once
// What the database itself says about its tables and indexes, on either engine, with names
// spelt as the schema spells them (the server folds unquoted Latin letters to lower case).
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace testing_support {

// The program's tables in the database (the server's version table not counted).
int program_table_count(const platform::Database& db);
// The table's columns in their order.
QStringList table_columns(const platform::Database& db, const QString& table);
// Every index made by a statement (not those behind keys).
QStringList index_names(const platform::Database& db);
// The first column of each index of the table with its collation: "列 NOCASE" or "列 BINARY".
QStringList index_leading_columns(const platform::Database& db, const QString& table);
// Sets the schema version as an older program would have left it.
bool set_schema_version(platform::Database& db, int version);

// Takes the database back to an earlier schema version as far as the movements' totals go, as a
// program of that version left it: the triggers and the tables of later versions dropped, the
// tables of that version that later ones dropped made again (empty), then the version set.
bool take_totals_back_to(platform::Database& db, int version);

// Empty when the movements' totals the database keeps (per kind and month, per kind and reagent,
// per kind, month and department) hold exactly the sums over the movements themselves; else the
// rows that differ.
QString movement_totals_mismatch(const platform::Database& db);
// The first and last dates, newest movement and last day's quantity kept per kind and reagent,
// against the movements; empty when they agree.
QString movement_edges_mismatch(const platform::Database& db);

// The triggers on 试剂变动 as the database holds them (on the server with the function they run).
QString movement_triggers(const platform::Database& db);

// The indexes of one table, as the database names them.
QStringList table_index_names(const platform::Database& db, const QString& table);
// The first column of every row of the query, joined by commas.
QString joined_texts(const platform::Database& db, const QString& sql);
// Makes the connection refuse every write from now on, or allow them again.
bool set_read_only(platform::Database& db, bool on);
// The word the engine's refusal of a write on a read-only connection contains.
QString read_only_error_word(const platform::Database& db);

// A trigger that makes every INSERT into the table fail, and its removal: a database that
// refuses a row half-way through a writer.
bool refuse_inserts(platform::Database& db, const QString& table);
bool allow_inserts(platform::Database& db, const QString& table);
// The same for every UPDATE of the table; allow_inserts() removes it too.
bool refuse_updates(platform::Database& db, const QString& table);
// The same for every INSERT, UPDATE and DELETE of the table: a database that refuses the write.
bool refuse_writes(platform::Database& db, const QString& table);

}  // namespace testing_support
