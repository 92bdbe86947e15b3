#include "core/operation_log.h"

#include "core/session.h"
#include "platform/database.h"
#include "platform/desktop.h"

namespace core {

bool write_operation_log(platform::Database& db, const QString& computer_name, const QString& user_name,
                         const QDateTime& time, const QString& category, const QString& event_text) {
  return db.exec(QStringLiteral("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {computer_name, user_name, time, category, event_text});
}

bool write_operation_log(platform::Database& db, const QString& category, const QString& event_text) {
  auto& d = platform::desktop();
  return write_operation_log(db, d.host_name(), session().current_user_name, d.now(), category, event_text);
}

}  // namespace core
