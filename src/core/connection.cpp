#include "core/connection.h"

#include <QWidget>

#include "core/installation.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "schema/schema.h"
#include "core/message_titles.h"

namespace core {

bool open_database_connection(platform::Database& db, QWidget* window) {
  if (db.open(database_location())) {
    // Brings a database made by an earlier version up to date (new indexes). A failure (a
    // read-only file, a database that still lacks tables) leaves the step for the next open;
    // the window works without it.
    schema::upgrade_database(db);
    return true;
  }
  platform::desktop().message(QStringLiteral("软件数据库打开失败，软件无法登陆，请稍后重试！"), platform::kIconWarning,
                              kTipTitle, window);
  if (window) window->close();
  return false;
}

void report_read_failure(const platform::Database& db, QWidget* parent) {
  platform::desktop().message(db.unreachable() ? QStringLiteral("软件数据库打开失败，请稍后重试！")
                                               : QStringLiteral("数据库查询失败，请稍后重试！"),
                              platform::kIconWarning, kTipTitle, parent);
}

}  // namespace core
