#include "core/backup.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "core/installation.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/texts.h"

namespace core {
namespace {

QString clean_file_name_part(const QString& text) {
  QString out;
  for (const QChar c : text) {
    const bool unsafe = c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
                        c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
                        c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|');
    out += unsafe ? QLatin1Char('_') : c;
  }
  return out;
}

// Copies every page of the source's main database into a new file at dest.
bool copy_pages(sqlite3* source, const QString& dest) {
  sqlite3* target = nullptr;
  const QByteArray dest_name = QFile::encodeName(dest);
  if (sqlite3_open_v2(dest_name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(target);
    return false;
  }
  bool ok = false;
  if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
    sqlite3_busy_timeout(target, 5000);
    int rc;
    do {
      rc = sqlite3_backup_step(backup, -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    ok = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
  }
  // The copy carries the source's WAL mode; a backup file is one file on its own.
  if (ok) ok = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (sqlite3_close(target) != SQLITE_OK) ok = false;
  return ok;
}

}  // namespace

QString backup_folder() {
  const QString folder = platform::IniFile(settings_ini_path()).read(QStringLiteral("数据备份目录"), QStringLiteral("路径"));
  return folder.isEmpty() ? default_backup_folder() : folder;
}

QString backup_file_path(const QString& folder, const QString& user_name, const QDateTime& time) {
  return QDir(folder).filePath(QStringLiteral("5.0版") + clean_file_name_part(user_name) + QStringLiteral("于") +
                               platform::chinese_date_time_text(time) + QStringLiteral("备份.bak"));
}

bool back_up_database_to(const platform::Database& source, const QString& file_path) {
  sqlite3* handle = source.handle();
  if (!handle) return false;
  const QFileInfo target(file_path);
  // A backup holds every stored value: for the user only.
  OwnerOnlyFiles owner_only;
  if (!QDir().mkpath(target.absolutePath())) return false;
  const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
  QFile::remove(part);
  QFile::remove(part + QStringLiteral("-journal"));
  if (!copy_pages(handle, part)) {
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    return false;
  }
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(target.absoluteFilePath()).toStdString(),
                          error);
  if (error) {
    QFile::remove(part);
    return false;
  }
  return true;
}

void open_backup_folder() { platform::desktop().open_with_desktop(backup_folder()); }

}  // namespace core
