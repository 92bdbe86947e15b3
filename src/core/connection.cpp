#include "core/connection.h"

#include <QWidget>

#include "core/installation.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "core/message_titles.h"

namespace core {

bool open_database_connection(platform::Database& db, QWidget* window) {
  if (db.open(database_path())) return true;
  platform::desktop().message(QStringLiteral("软件数据库打开失败，软件无法登陆，请稍后重试！"), platform::kIconWarning,
                              kTipTitle, window);
  if (window) window->close();
  return false;
}

}  // namespace core
