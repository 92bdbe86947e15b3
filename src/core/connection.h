#pragma once
class QWidget;

namespace platform {
class Database;
}

namespace core {

// Opens the window's own connection to the program's database. On failure shows the
// warning, closes the window and returns false; the caller's set-up stops there.
bool open_database_connection(platform::Database& db, QWidget* window);

}  // namespace core
