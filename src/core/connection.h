#pragma once
class QWidget;

namespace platform {
class Database;
}

namespace core {

// Opens the window's own connection to the program's database. On failure shows the
// warning, closes the window and returns false; the caller's set-up stops there.
bool open_database_connection(platform::Database& db, QWidget* window);

// Tells the user that a read failed, so that it is not taken for finding nothing: that the
// database cannot be reached when the server connection was lost, else that the query failed.
void report_read_failure(const platform::Database& db, QWidget* parent);

}  // namespace core
