#pragma once
// The exit dialog: leave with a backup, leave at once, or go back.
#include <QDialog>

#include "platform/database.h"

class QLabel;
class QPushButton;

namespace shell {

class ExitWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ExitWindow(QWidget* parent = nullptr);

  // Opens the dialog's connection; without it the dialog still lets the keeper leave, but not
  // with a backup.
  void exit_window_created();

  void back_up_and_exit();
  void exit_without_backup();

  QLabel* 透明标签1 = nullptr;
  QPushButton* 图形按钮_备份退出 = nullptr;
  QPushButton* 图形按钮_直接退出 = nullptr;
  QPushButton* 图形按钮_返回 = nullptr;
  platform::Database 外部数据库1;

 private:
  void leave();
};

// What the close buttons of the main and department windows and the tray item "退出软件" do:
// loads the exit dialog modally, without owner.
void open_exit_dialog();

}  // namespace shell
