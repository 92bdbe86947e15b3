#include "core/read_failures.h"

#include "core/message_titles.h"
#include "core/restore_wait.h"
#include "platform/database.h"
#include "platform/desktop.h"

namespace core {

void report_read_failure(const platform::Database& db, QWidget* parent) {
  // A read that ran into another workstation's restore: said and waited out, as at the login.
  if (db.met_restore()) {
    wait_while_server_restores(parent);
    return;
  }
  platform::desktop().message(db.unreachable() ? QStringLiteral("软件数据库打开失败，请稍后重试！")
                                               : QStringLiteral("数据库查询失败，请稍后重试！"),
                              platform::kIconWarning, kTipTitle, parent);
}

void ReadFailures::report() {
  if (holds_ > 0) {
    held_ = true;
    return;
  }
  report_read_failure(db_, window_);
}

ReadFailures::Hold::~Hold() {
  if (--failures_.holds_ > 0 || !failures_.held_) return;
  failures_.held_ = false;
  report_read_failure(failures_.db_, failures_.window_);
}

}  // namespace core
