#pragma once
#include <QString>
#include <vector>

class QWidget;

namespace platform {
class Database;
}
namespace schema {
struct UncountedMovement;
}

namespace core {

// Opens the window's own connection to the program's database and brings the database up to
// date. On failure, or on a database that a later version of the program has upgraded meanwhile
// (which this one must not write to), shows the warning, closes the window and returns false; the
// caller's set-up stops there.
bool open_database_connection(platform::Database& db, QWidget* window);

// Opens `count` sessions on the installation's database server for the windows about to open,
// which take them over instead of waiting for sessions of their own; nothing for a file.
void ready_connections(int count);

// Why the program refuses a database a later version of it has upgraded: both versions, and that
// the program is to be updated.
QString newer_database_text(int database_version);
// What the upgrade that fills the movements' totals could not count, and what the keeper does.
QString uncounted_movements_text(const std::vector<schema::UncountedMovement>& lines);

}  // namespace core
