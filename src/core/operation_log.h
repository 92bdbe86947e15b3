#pragma once
#include <QDateTime>
#include <QString>

#include "platform/database.h"

namespace core {

// Appends one row to the operation log through the caller's connection. Values are stored
// whole, never shortened: a value longer than its column gives TooLong and no row, and the
// action goes on. A row the database does not take is said to the keeper once the write lock is
// free: inside a transaction that transaction then fails on either engine (its commit is refused)
// and the keeper hears that the action was not saved; outside one, that it was done without its
// row. Not when the connection was lost, or the write lock or a later program kept the row out:
// the caller's failure handling says those.
platform::WriteResult write_operation_log(platform::Database& db, const QString& computer_name,
                                          const QString& user_name, const QDateTime& time, const QString& category,
                                          const QString& event_text);

// Outside an action, after a row write_operation_log() could not write: tells the keeper that the
// action was done without its row where the log has not said so itself (the connection lost or
// never made, the write lock held throughout, a later program's refusal).
void say_log_row_not_written(const platform::Database& db);

// The usual call: this computer, the current user, now.
platform::WriteResult write_operation_log(platform::Database& db, const QString& category, const QString& event_text);

}  // namespace core
