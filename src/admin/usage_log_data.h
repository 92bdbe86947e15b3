#pragma once
// The operation log as the usage-log window reads and prunes it: categories and users for the
// tree, rows page by page in time order, and the three deletions, each one transaction together
// with the log row that records it.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/database.h"

namespace admin {

// The category that the log rows of deletions are written under.
inline const QString kLogSettingsCategory = QStringLiteral("软件设置");

// Which rows a reader sees. An empty `only_user` shows every user's rows (the administrator);
// otherwise only that user's own.
struct LogScope {
  QString only_user;
};

// Distinct categories in pinyin order; ok (when given) says whether the query worked.
QStringList list_log_categories(const platform::Database& db, const LogScope& scope, bool* ok = nullptr);
// Distinct user names of a category's rows, in pinyin order.
QStringList list_log_users(const platform::Database& db, const QString& category, const LogScope& scope,
                           bool* ok = nullptr);

struct LogRow {
  qint64 id = 0;
  QString computer;
  QString user;
  QString time;  // stored "yyyy-MM-dd HH:mm:ss" text
  QString event;
};

// A tree node's rows: a category, or a category and one user.
struct LogFilter {
  QString category;
  bool by_user = false;
  QString user;
};

// Where the next page starts: after the row with this time and key (time order, then key).
struct LogCursor {
  QString time;
  qint64 id = 0;
};

// At most `limit` rows of the filter within the scope, in time order (ties by key), after
// `after` when given. A page costs what its rows cost, however deep it lies.
std::vector<LogRow> read_log_page(const platform::Database& db, const LogFilter& filter, const LogScope& scope,
                                  const LogCursor* after, int limit, bool* ok = nullptr);

// Deletes every row of the category (or of one user in it) and logs the deletion under
// "软件设置"; Done also when there was nothing to delete.
platform::WriteResult delete_log_category(platform::Database& db, const QString& category);
platform::WriteResult delete_log_user(platform::Database& db, const QString& category, const QString& user);
// Deletes one row; NotFound when it is gone. Logs "将日志名为[event]的操作信息删除".
platform::WriteResult delete_log_row(platform::Database& db, qint64 id, const QString& event);

}  // namespace admin
