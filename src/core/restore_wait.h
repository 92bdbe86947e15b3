#pragma once
// A workstation that starts or logs in while another one restores the server database waits
// until that restore has ended, saying so, instead of reading tables the restore is making anew
// (they would keep it waiting on their locks, and then read as empty).
#include <QString>

class QWidget;

namespace core {

// What the waiting window says.
inline const QString kRestoreRunningText = QStringLiteral("数据库正在恢复数据，请稍候……");

// Whether another workstation restores the server database now; false on SQLite and when the
// server cannot be asked.
bool server_restore_running();

// While another workstation restores the server database, shows kRestoreRunningText in a window
// and returns once that restore has ended (committed, rolled back, or its session gone) or the
// server can no longer be asked. Each look reads the server's list of locks, which waits on none;
// the screen repaints meanwhile and user input waits. True when it waited.
bool wait_while_server_restores(QWidget* owner = nullptr);

}  // namespace core
