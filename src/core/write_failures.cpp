/*
 * Turns the reason a database gives for its last failed write into what the user is told.
 * write_failure_message() only picks text and icon, say_write_failure() shows them, and the small
 * predicates let pages act on single reasons. Each function asks db.write_failure() afresh, so
 * call them before another write on that connection.
 */
#include "core/write_failures.h"

#include "core/connection.h"
#include "core/message_titles.h"
#include "core/permissions.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "schema/schema.h"

namespace core {

WriteFailureMessage write_failure_message(const platform::Database& db, const QString& failed, int failed_icon,
                                          const QString& where) {
  using Failure = platform::Database::WriteFailure;
  switch (db.write_failure()) {
    case Failure::Refused: return {newer_database_text(schema::schema_version(db)), platform::kIconWarning};
    case Failure::UserGone: return {gone_account_text(), platform::kIconWarning};
    case Failure::Busy:
      return {QStringLiteral("其他工作站正在保存数据，本次操作没有保存，请稍后再试一次！"), platform::kIconWarning};
    case Failure::OutcomeUnknown:
      if (where.isEmpty())
        return {QStringLiteral("保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先查看："
                               "已经保存就不要重做，没有再重新操作。"),
                platform::kIconWarning};
      return {QStringLiteral("保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先到") +
                  where + QStringLiteral("中查看：已有这笔记录就不要重做，没有再重新操作。"),
              platform::kIconWarning};
    // Both leave the switch for the page's own text; with no default, a compiler can warn when a
    // new reason is not handled.
    case Failure::None:
    case Failure::Failed: break;
  }
  return {failed, failed_icon};
}

// Busy and OutcomeUnknown get no wording of their own here: both come back as `failed`.
QString refused_or(const platform::Database& db, const QString& failed) {
  if (db.write_failure() == platform::Database::WriteFailure::UserGone) return gone_account_text();
  if (db.write_failure() != platform::Database::WriteFailure::Refused) return failed;
  return newer_database_text(schema::schema_version(db));
}

bool say_write_failure(const platform::Database& db, const QString& failed, int failed_icon, const QString& title,
                       QWidget* parent, const QString& where) {
  using Failure = platform::Database::WriteFailure;
  const Failure why = db.write_failure();
  // Goes first because UserGone needs more than a message: refuse_gone_account() also leads back
  // to the login.
  if (said_account_gone(db, parent)) return true;
  if (why == Failure::Refused || why == Failure::Busy || why == Failure::OutcomeUnknown) {
    const WriteFailureMessage m = write_failure_message(db, failed, failed_icon, where);
    platform::desktop().message(m.text, m.icon, kTipTitle, parent);
    return true;
  }
  // Reached for None as well as Failed, so a call after a write that succeeded would still show
  // the failure text. Only here is the caller's `title` used.
  if (!failed.isEmpty()) platform::desktop().message(failed, failed_icon, title, parent);
  return false;
}

bool said_account_gone(const platform::Database& db, QWidget* parent) {
  if (db.write_failure() != platform::Database::WriteFailure::UserGone) return false;
  refuse_gone_account(parent);
  return true;
}

bool refused_at_write_check(const platform::Database& db) {
  using Failure = platform::Database::WriteFailure;
  return db.write_failure() == Failure::Refused || db.write_failure() == Failure::UserGone;
}

bool outcome_unknown(const platform::Database& db) {
  return db.write_failure() == platform::Database::WriteFailure::OutcomeUnknown;
}

}  // namespace core
