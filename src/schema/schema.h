#pragma once
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace schema {

// The twenty tables of a complete database, in creation order.
QStringList table_names();

// Creates every table, index and default row in an empty database. One transaction.
bool create_tables(platform::Database& db, const QString& settings_key);

// Creates a new database file holding every table and the default rows; false (and no file
// left behind) when that fails or the file already exists.
bool create_new_database(const QString& path, const QString& settings_key);

}  // namespace schema
