/*
 * Runs the database copy behind a progress window: the copy calls back with its counts, and the
 * window and busy cursor last as long as the call.
 */
#include "core/backup_window.h"

#include "core/backup.h"
#include "platform/busy_cursor.h"
#include "platform/progress_window.h"

namespace core {

QString back_up_with_window(QWidget* owner, const platform::Database& source, const QString& folder,
                            const QString& user_name, const QDateTime& time) {
  platform::ProgressWindow window(owner);
  window.setObjectName(QStringLiteral("BackupWindow"));
  window.setWindowTitle(QStringLiteral("数据备份"));
  bool shown = false;
  const BackupProgress progress = [&](qint64 done, qint64 total) {
    window.show_progress(QStringLiteral("正在备份软件数据，请稍候……"), QStringLiteral("复制软件数据……"), done, total);
    // True goes with the first report and with done equal to a positive total; 0 of 0 is no
    // finish.
    window.let_screen_repaint(!shown || (total > 0 && done == total));
    shown = true;
  };
  platform::BusyCursor waiting;
  return back_up_database(source, folder, user_name, time, progress);
}

}  // namespace core
