#include "core/restore_wait.h"

#include <QThread>

#include "core/installation.h"
#include "platform/background_work.h"
#include "platform/database.h"
#include "platform/progress_window.h"

namespace core {
namespace {

// How often the wait looks whether the restore has ended.
constexpr unsigned long kLookEveryMs = 200;

}  // namespace

bool server_restore_running() {
  const platform::DatabaseLocation where = database_location();
  if (!where.is_server()) return false;
  platform::Database db;
  return db.open_raw(where) && db.restore_lock_held();
}

bool wait_while_server_restores(QWidget* owner) {
  if (!server_restore_running()) return false;
  platform::ProgressWindow window(owner);
  window.setObjectName(QStringLiteral("RestoreWaitWindow"));
  window.setWindowTitle(QStringLiteral("数据恢复"));
  window.show_progress(kRestoreRunningText,
                       QStringLiteral("另一台计算机正在用备份恢复软件数据，恢复结束后软件即继续。"), 0, 0);
  window.let_screen_repaint(true);
  const platform::DatabaseLocation where = database_location();
  platform::run_in_background(nullptr, [&] {
    // A connection of the worker's own: connections belong to their thread.
    platform::Database db;
    if (!db.open_raw(where)) return;
    for (bool asked = true; db.restore_lock_held(&asked) && asked;) QThread::msleep(kLookEveryMs);
  });
  return true;
}

}  // namespace core
