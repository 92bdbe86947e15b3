#pragma once
// The backup as the keeper starts it (软件选项 and the exit dialog): a window says that it runs
// and how far it has got while the screen repaints.
#include <QDateTime>
#include <QString>

class QWidget;

namespace platform {
class Database;
}

namespace core {

// back_up_database with a window over `owner` that shows the copy's progress (an SQLite copy's
// pages; a moving bar while pg_dump runs); the window is gone again once the backup has ended.
// Returns the file written, or empty on failure.
QString back_up_with_window(QWidget* owner, const platform::Database& source, const QString& folder,
                            const QString& user_name, const QDateTime& time);

}  // namespace core
