#pragma once
#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace core {

// Appends one row to the operation log through the caller's connection. Values are stored
// whole; a row that cannot be written is lost without a message (the action has happened).
bool write_operation_log(platform::Database& db, const QString& computer_name, const QString& user_name,
                         const QDateTime& time, const QString& category, const QString& event_text);

// The usual call: this computer, the current user, now.
bool write_operation_log(platform::Database& db, const QString& category, const QString& event_text);

}  // namespace core
