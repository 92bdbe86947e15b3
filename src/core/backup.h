#pragma once
// Backup copies of the live database, made with SQLite's online backup so that the copy is
// consistent even while other connections write.
#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace core {

// [数据备份目录] 路径 of ljpz.ini, or the default folder when it is empty.
QString backup_folder();
// folder/5.0版<user>于<date-time text>备份.bak; the user name is cleaned to characters that
// cannot leave the folder.
QString backup_file_path(const QString& folder, const QString& user_name, const QDateTime& time);

// Copies the database behind the connection into the file: written beside it under a
// temporary name and then put in place, so a file of that name is replaced only by a complete
// copy. The copy is a single self-contained database file. False on any failure (nothing left).
bool back_up_database_to(const platform::Database& source, const QString& file_path);

// Hands the backup folder to the desktop to open.
void open_backup_folder();

}  // namespace core
