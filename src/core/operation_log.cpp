#include "core/operation_log.h"

#include "core/session.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "schema/tables.h"

namespace core {

platform::WriteResult write_operation_log(platform::Database& db, const QString& computer_name,
                                          const QString& user_name, const QDateTime& time, const QString& category,
                                          const QString& event_text) {
  using platform::WriteStatus;
  static const QStringList columns = {QStringLiteral("计算机名"), QStringLiteral("用户名"), QStringLiteral("操作时间"),
                                      QStringLiteral("操作类别"), QStringLiteral("操作事项")};
  const QVariantList values = {computer_name, user_name, time, category, event_text};
  if (!schema::texts_fit(QStringLiteral("用户操作信息"), columns, values)) return {WriteStatus::TooLong};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              values);
  if (id < 0) return {};
  return {WriteStatus::Done, id};
}

platform::WriteResult write_operation_log(platform::Database& db, const QString& category, const QString& event_text) {
  auto& d = platform::desktop();
  // The column was made for a Windows computer name; a longer host name of this machine would
  // otherwise lose every log row, so only its start is kept.
  const int host_width = schema::find_column(QStringLiteral("用户操作信息"), QStringLiteral("计算机名"))->width;
  return write_operation_log(db, d.host_name().left(host_width), session().current_user_name, d.now(), category,
                             event_text);
}

}  // namespace core
