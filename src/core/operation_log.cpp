#include "core/operation_log.h"

#include "core/message_titles.h"
#include "core/session.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "schema/tables.h"

namespace core {

namespace {

const QString& done_without_row_text() {
  static const QString text = QStringLiteral("本次操作已完成，但软件使用日志无法写入数据库，没有记下这次操作！");
  return text;
}

// A log row that could not be written, said to the keeper once the write lock is free. Inside an
// action's transaction the action goes with it on either engine (the server refuses the rest of
// a transaction after a failed statement anyway): an action and its row are stored together or
// not at all. Outside one the action (a print, a login) has happened.
void say_log_row_lost(platform::Database& db) {
  using Failure = platform::Database::WriteFailure;
  // A lost connection, or a write lock or a later program that keeps every write out, is the
  // page's to say; the login tries again after a held lock.
  if (db.unreachable()) return;
  const bool in_action = db.transaction_depth() > 0;
  if (!in_action && (db.write_failure() == Failure::Busy || db.write_failure() == Failure::Refused)) return;
  const QString reason = db.last_error().trimmed();
  if (in_action) db.fail_transaction();
  db.after_transaction([in_action, reason] {
    const QString said =
        in_action ? QStringLiteral("软件使用日志无法写入数据库，本次操作未保存！") : done_without_row_text();
    platform::desktop().message(reason.isEmpty() ? said : said + QLatin1Char('\n') + reason,
                                in_action ? platform::kIconError : platform::kIconWarning, kTipTitle, nullptr);
  });
}

}  // namespace

void say_log_row_not_written(const platform::Database& db) {
  using Failure = platform::Database::WriteFailure;
  const bool said = db.is_open() && !db.unreachable() && db.write_failure() != Failure::Busy &&
                    db.write_failure() != Failure::Refused;
  if (!said) platform::desktop().message(done_without_row_text(), platform::kIconWarning, kTipTitle, nullptr);
}

platform::WriteResult write_operation_log(platform::Database& db, const QString& computer_name,
                                          const QString& user_name, const QDateTime& time, const QString& category,
                                          const QString& event_text) {
  using platform::WriteStatus;
  static const QStringList columns = {QStringLiteral("计算机名"), QStringLiteral("用户名"), QStringLiteral("操作时间"),
                                      QStringLiteral("操作类别"), QStringLiteral("操作事项")};
  const QVariantList values = {computer_name, user_name, time, category, event_text};
  if (!schema::texts_fit(QStringLiteral("用户操作信息"), columns, values)) return {WriteStatus::TooLong};
  // A statement that failed before this one undoes the action for its own reason.
  const bool failed_before = db.transaction_failed();
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              values);
  if (id < 0) {
    if (!failed_before) say_log_row_lost(db);
    return {};
  }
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
