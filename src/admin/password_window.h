#pragma once
// A logged-in user other than the administrator changes his own login password.
#include <QDialog>

#include "platform/database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

// Menu "修改登陆密码" and a press on the main window's current-user label: the administrator is
// sent to the users window; anyone else gets PasswordWindow modally over owner.
void open_password_change_window(QWidget* owner);

class PasswordWindow : public QDialog {
  Q_OBJECT
 public:
  explicit PasswordWindow(QWidget* parent = nullptr);

  bool connected() const { return connected_; }

  void password_window_created();
  // True when the typed old password is the current user's login password.
  bool check_old_password();
  void change_password();

  QLabel* 标签_主标题 = nullptr;
  QLineEdit* 编辑框_原密码 = nullptr;
  QLineEdit* 编辑框_新密码 = nullptr;
  QLineEdit* 编辑框_新密码确认 = nullptr;
  QPushButton* 按钮_修改密码 = nullptr;
  QPushButton* 按钮_退出修改 = nullptr;

  platform::Database 外部数据库1;

 private:
  bool connected_ = false;
};

}  // namespace admin
