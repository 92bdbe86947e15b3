#include "admin/usage_log_data.h"

#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/pinyin.h"

namespace admin {

namespace {

// The values in pinyin order.
QStringList first_column(const platform::Database& db, const QString& sql, const QVariantList& params, bool* ok) {
  QStringList out;
  const bool done =
      db.for_each(sql, params, [&](const QVector<QVariant>& row) { out << row.value(0).toString(); });
  if (ok) *ok = done;
  if (!done) out.clear();
  platform::sort_names_by_pinyin(out);
  return out;
}

platform::WriteResult delete_logged(platform::Database& db, const QString& sql, const QVariantList& params,
                                    const QString& log_text, bool must_change) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  if (!db.exec(sql, params)) return {};
  if (must_change && db.changes() == 0) return {platform::WriteStatus::NotFound};
  // A log row that does not fit is lost; the deletion the user asked for stands.
  core::write_operation_log(db, kLogSettingsCategory, log_text);
  if (!tx.commit()) return {};
  return {platform::WriteStatus::Done};
}

}  // namespace

// Distinct values are read by seeking from one value to the next in an index, so that the
// cost follows the number of values, not the number of log rows (a grouped scan of millions of
// rows takes longer than opening the window may).
QStringList list_log_categories(const platform::Database& db, const LogScope& scope, bool* ok) {
  if (scope.only_user.isEmpty())
    return first_column(db,
                        QStringLiteral("WITH RECURSIVE c(v) AS (SELECT MIN(操作类别) FROM 用户操作信息 "
                                       "UNION ALL SELECT (SELECT MIN(操作类别) FROM 用户操作信息 WHERE 操作类别 > c.v) "
                                       "FROM c WHERE c.v IS NOT NULL) "
                                       "SELECT v FROM c WHERE v IS NOT NULL"),
                        {}, ok);
  return first_column(db,
                      QStringLiteral("WITH RECURSIVE c(v) AS (SELECT MIN(操作类别) FROM 用户操作信息 WHERE 用户名 = ? "
                                     "UNION ALL SELECT (SELECT MIN(操作类别) FROM 用户操作信息 "
                                     "WHERE 用户名 = ? AND 操作类别 > c.v) FROM c WHERE c.v IS NOT NULL) "
                                     "SELECT v FROM c WHERE v IS NOT NULL"),
                      {scope.only_user, scope.only_user}, ok);
}

QStringList list_log_users(const platform::Database& db, const QString& category, const LogScope& scope, bool* ok) {
  if (scope.only_user.isEmpty())
    return first_column(db,
                        QStringLiteral("WITH RECURSIVE c(v) AS (SELECT MIN(用户名) FROM 用户操作信息 WHERE 操作类别 = ? "
                                       "UNION ALL SELECT (SELECT MIN(用户名) FROM 用户操作信息 "
                                       "WHERE 操作类别 = ? AND 用户名 > c.v) FROM c WHERE c.v IS NOT NULL) "
                                       "SELECT v FROM c WHERE v IS NOT NULL"),
                        {category, category}, ok);
  return first_column(db,
                      QStringLiteral("SELECT 用户名 FROM 用户操作信息 WHERE 操作类别 = ? AND 用户名 = ? LIMIT 1"),
                      {category, scope.only_user}, ok);
}

std::vector<LogRow> read_log_page(const platform::Database& db, const LogFilter& filter, const LogScope& scope,
                                  const LogCursor* after, int limit, bool* ok) {
  std::vector<LogRow> rows;
  // A user's own scope narrows the same way as choosing his node.
  const bool by_user = filter.by_user || !scope.only_user.isEmpty();
  if (filter.by_user && !scope.only_user.isEmpty() && filter.user != scope.only_user) {
    if (ok) *ok = true;
    return rows;
  }
  const QString user = filter.by_user ? filter.user : scope.only_user;
  // Fixed statement texts: the filter only chooses among them.
  QString sql = QStringLiteral("SELECT ID, 计算机名, 用户名, 操作时间, 操作事项 FROM 用户操作信息 WHERE 操作类别 = ?");
  QVariantList params{filter.category};
  if (by_user) {
    sql += QStringLiteral(" AND 用户名 = ?");
    params << user;
  }
  if (after) {
    // The first condition is the index range; the second only drops the cursor's own time ties.
    sql += QStringLiteral(" AND 操作时间 >= ? AND (操作时间 > ? OR ID > ?)");
    params << after->time << after->time << after->id;
  }
  sql += QStringLiteral(" ORDER BY 操作时间, ID LIMIT ?");
  params << std::max(limit, 0);
  rows.reserve(std::max(limit, 0));
  const bool done = db.for_each(sql, params, [&](const QVector<QVariant>& r) {
    rows.push_back({r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
  });
  if (ok) *ok = done;
  if (!done) rows.clear();
  return rows;
}

platform::WriteResult delete_log_category(platform::Database& db, const QString& category) {
  return delete_logged(db, QStringLiteral("DELETE FROM 用户操作信息 WHERE 操作类别 = ?"), {category},
                       QStringLiteral("将操作类别为[") + category + QStringLiteral("]的操作信息删除"), false);
}

platform::WriteResult delete_log_user(platform::Database& db, const QString& category, const QString& user) {
  return delete_logged(db, QStringLiteral("DELETE FROM 用户操作信息 WHERE 操作类别 = ? AND 用户名 = ?"),
                       {category, user}, QStringLiteral("将操作用户为[") + user + QStringLiteral("]的操作信息删除"),
                       false);
}

platform::WriteResult delete_log_row(platform::Database& db, qint64 id, const QString& event) {
  return delete_logged(db, QStringLiteral("DELETE FROM 用户操作信息 WHERE ID = ?"), {id},
                       QStringLiteral("将日志名为[") + event + QStringLiteral("]的操作信息删除"), true);
}

}  // namespace admin
