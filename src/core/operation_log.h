#pragma once
#include <QDateTime>
#include <QString>

#include "platform/database.h"

namespace core {

// Appends one row to the operation log through the caller's connection. Values are stored
// whole, never shortened: a value longer than its column gives TooLong and no row. A row that
// cannot be written is lost without a message (the action has happened).
platform::WriteResult write_operation_log(platform::Database& db, const QString& computer_name,
                                          const QString& user_name, const QDateTime& time, const QString& category,
                                          const QString& event_text);

// The usual call: this computer, the current user, now.
platform::WriteResult write_operation_log(platform::Database& db, const QString& category, const QString& event_text);

}  // namespace core
